#pragma once

// What the simulated LF reader is told to be, read from a small "key=value" file: the
// file named by VANTA_LF_READER, else LfReader.ini beside the reader library. Unknown
// keys and lines without '=' are ignored; a number that does not read is 0; a missing
// file is a machine without a reader.
//
//   Reader=LF Reader USB 0001   the reader's name; empty: no reader attached
//   TagType=3                   transponder type of the tag in the field; 0: no tag
//   TagArrivesAfter=2           type queries that still find no tag
//   Uid=E0123456789A            the tag's UID in hexadecimal
//   FailReaderMode=1            the first k calls of each kind fail
//   FailUidRequests=1
//   FailWrites=2
//   Journal=/path/file          where writes are recorded; default LfReader.journal
//                               beside the settings file

#include <string>
#include <vector>

struct LfReaderConfig
{
    std::string reader;
    int tagType = 0;
    int tagArrivesAfter = 0;
    std::vector<unsigned char> uid;
    int failReaderMode = 0;
    int failUidRequests = 0;
    int failWrites = 0;
    std::string journal;

    static LfReaderConfig read(const std::string &path);
    // The settings file of this library: $VANTA_LF_READER, else beside the library.
    static std::string defaultPath();
};
