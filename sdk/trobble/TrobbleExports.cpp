// The C interface of libtrobble (Trobble.h).
#include "CTrobbleReader.h"
#include "Trobble.h"

TROBBLE_HANDLE Trobble_Create(void *pReserved)
{
    (void)pReserved;
    return CTrobbleReader::Create();
}

int Trobble_Destroy(TROBBLE_HANDLE hReader)
{
    return CTrobbleReader::Destroy(hReader) ? 1 : 0;
}

int Trobble_InputData(TROBBLE_HANDLE hReader, const unsigned char *pData, int nLength)
{
    CTrobbleReader *reader = CTrobbleReader::FromHandle(hReader);
    return reader && reader->InputData(pData, nLength) ? 1 : 0;
}

const TROBBLE_FRAME_INFO *Trobble_GetNextFrame(TROBBLE_HANDLE hReader)
{
    CTrobbleReader *reader = CTrobbleReader::FromHandle(hReader);
    return reader ? reader->NextFrame() : nullptr;
}

int Trobble_InputPicData(TROBBLE_HANDLE hReader, const unsigned char *pData, int nLength)
{
    CTrobbleReader *reader = CTrobbleReader::FromHandle(hReader);
    return reader && reader->InputPicData(pData, nLength) ? 1 : 0;
}

const TROBBLE_PICTURE_INFO *Trobble_GetNextPicture(TROBBLE_HANDLE hReader)
{
    CTrobbleReader *reader = CTrobbleReader::FromHandle(hReader);
    return reader ? reader->NextPicture() : nullptr;
}
