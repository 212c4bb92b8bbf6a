/*
 * Picks the parser for a stream's format; any value other than Private gets the Annex B parser.
 */
#include "IStreamParser.h"

#include "CAnnexBStreamParser.h"
#include "CPrivateStreamParser.h"
#include "PlayCore.h"

namespace playcore {

std::unique_ptr<IStreamParser> IStreamParser::Create(StreamFormat format)
{
    if (format == StreamFormat::Private)
        return std::make_unique<CPrivateStreamParser>();
    return std::make_unique<CAnnexBStreamParser>();
}

} // namespace playcore
