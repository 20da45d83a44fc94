#pragma once

#include <string>
#include <vector>

class SfFileStream;

// Where the player looks for the program's bank, Instruments.sf2, in order:
//   1. voices/ beside the executable (the build tree keeps it there);
//   2. ../share/quorvane/voices from the executable's folder, the data
//      folder of the prefix the program is installed in;
//   3. quorvane/voices under each folder of $XDG_DATA_DIRS
//      ("/usr/local/share:/usr/share" when unset or empty, as the XDG base
//      directory rules have it; relative entries are ignored there too).
// A place reached twice (a prefix of /usr with /usr/share in the list) is
// listed once. Every place is the full path of the bank file.
class MpBankPlaces
{
public:
    // The places for an executable in programFolder (an absolute folder,
    // with or without a final slash) and a folder list as $XDG_DATA_DIRS
    // holds it (null: unset).
    static std::vector<std::string> forProgram(const std::string& programFolder, const char* dataDirs);
    // The places for this process: its executable's folder from
    // /proc/self/exe, and its environment. Only the XDG places when the
    // executable cannot be read.
    static std::vector<std::string> forThisProgram();
    // Opens the first place that holds a bank (a regular file that opens
    // for reading) in file and answers its index; -1, file closed, when
    // none does. A folder or a FIFO in a place is passed over, as is an
    // unreadable file; a damaged bank is not: it is found, and loading it
    // tells what is wrong.
    static int openFirst(const std::vector<std::string>& places, SfFileStream& file);
    // The places as the message that none holds a bank names them.
    static std::string listed(const std::vector<std::string>& places);
};
