// The hidden side file that goes with each local recording,
// "<folder>/.<recording name>.tag": who wrote the recording, for which
// device, channel and window, and as which record type. Players never look
// at it; the index reads it back when it files a recording it finds on disk
// (the rebuild of a damaged index, the filing at start of recordings left
// without a row), so a window's recording keeps its device, and an account
// adopts and overwrites only the recordings it wrote itself.
//
// A recording belongs to the account, the machine and the installation's
// folder on it that made it: the tag names the account (its kind and name,
// "users/<name>" or "cloudusers/<name>") and the machine with the
// installation's place on it (a name derived from the machine's own id, kept
// by the system, and the application folder, so it outlives a reinstall of
// the programs into the same folder and a lost config.ini, and a second
// installation in another folder is another owner), beside the
// installation's id (CLibSettings::InstallationId) when one is stored. The
// installation's id decides only for a tag without a machine: one written
// where the machine had no id, or one written before tags named account and
// machine, which stays its installation's, whichever account reads it.
//
// A local account is named by its identity too ("accountid", the id of the
// account's mark, AccountMark), which outlives a rename and is never another
// account's: where a tag has it, it decides, and the name does not. A tag of
// a local account without it was written before accounts had identities: it
// is the account's that had that name then (the mark's "named").
//
// A copy of the application folder onto a system with the same machine id
// (a cloned system that kept it) would be the same machine and folder, and
// its copied config.ini the same installation. The tag names this system's
// seat beside them (Seat): an id made at the first tag and kept outside any
// application folder, which a copy of the folder does not take along. The
// seat only tells such a copy apart, and its loss never makes an account's
// own recordings another's: the application folder notes each seat it is
// used on ("data/seats.ini", with the folder's place on its disk, which a
// copy of the folder does not share and a new mount of its disk keeps, also
// where the file system numbers its files anew at each mount, as FUSE and
// exFAT do), so a seat removed, emptied or out of
// reach (no home, a read-only one) leaves the recordings tagged with an
// earlier one this system's, and a missing or empty seat is made anew. A tag
// with a seat is another owner's where the seat is neither this system's
// nor one this folder noted; a tag written before seats were named goes by
// the machine alone. A whole system cloned with its machine id and home is
// the same system. The tag also carries the machine's host name, which
// tells the operator whose a recording is and decides nothing.
//
// A few "key=value" lines of text; unknown keys are skipped, so later fields
// can be added. A recording without a tag was written before tags existed.
#pragma once

#include <QString>

#include <cstdint>

namespace RecordTag {

struct Tag
{
    QString installation;
    QString machine;
    QString account;
    // The local account's identity; empty for cloud accounts and older tags.
    QString accountId;
    QString seat;
    // Shown to the operator only.
    QString host;
    int deviceId = 0;
    int channel = 0;
    int window = 0;
    int recordType = 0;
    int vendorType = 0;
};

// The side file of a recording (hidden, in its folder).
QString PathOf(const QString &recording);
// Writes the recording's tag; the account of the current session, this
// machine, seat, host and installation where the tag names none. False when
// it cannot be written, and `error`, when given, says why.
bool Write(const QString &recording, const Tag &tag, QString *error = nullptr);
// The recording's tag; false when there is none that reads.
bool Read(const QString &recording, Tag *tag);
// Removes the tag of a recording that is gone.
void Remove(const QString &recording);
// The account a user folder ("<data>/users/<name>") stands for.
QString AccountOf(const QString &userFolder);
// The identity of the local account whose folder it is (its mark); empty
// for a cloud account's folder or one without a mark.
QString AccountIdOf(const QString &userFolder);
// This machine's name in the tags, with the place of this installation on
// it: derived from the machine's id and the application folder (CAppFolder,
// its links resolved), never either itself, which a shared disk would show
// to others. Empty when the machine has no id.
QString MachineName();
// This system's seat: a UUID kept in "tesralink/seat" of the user's state
// folder ($XDG_STATE_HOME, else ~/.local/state), made at the first call and
// made anew when the file is gone or holds none, and noted by the
// application folder. Empty when none can be kept there.
QString Seat();
// The seat a new tag names: this system's, or where none can be kept there,
// the one this application folder was last used on.
QString TagSeat();
// Whether a tag's seat is this system's: none, its seat now, or one this
// application folder (not a copy of it) was used on before. Where no seat
// can be kept and the folder noted none, a seat tells nothing apart.
bool IsThisSystemsSeat(const QString &seat);
// Whether the tag names the account of the user folder (the current
// session's when empty) of this installation on this machine.
bool IsOwn(const Tag &tag, const QString &userFolder = QString());
// Whose the tag says a recording is, for the operator: its account, the
// machine by its host name (and why it is not this one, as far as the tag
// tells) and the first characters of its installation's id.
QString OwnerText(const Tag &tag);

} // namespace RecordTag
