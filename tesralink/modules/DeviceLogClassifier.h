// Turns one raw entry of a device's own log (a type word and a text) into the
// category, sub-code, name and info of a Tesra_LogInfo. The text is read as
// plain text: every "%" is removed first, so nothing in it acts as a format.
#pragma once

struct Tesra_LogInfo;

// Fills SubType (the category), Extra (the sub-code), DeviceName (the name
// field) and Text (the info) of a zeroed record; both texts are cut to their
// fields, never inside a UTF-8 character.
void ClassifyDeviceLogEntry(const char *typeWord, const char *text, Tesra_LogInfo *record);
