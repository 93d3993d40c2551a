// The simulated LF reader: one reader at most, one tag in its field, both as the
// settings file describes them; writes are appended to the journal file so a test or
// an operator can see what a tag would now hold.

#include "TsLfReader.h"

#include "LfReaderConfig.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

namespace {

// The one handle value given out, as there is at most one reader.
constexpr int Handle = 1;

// State shared by all the exported calls, each of which holds the lock while using it. The four
// counters are compared with the settings to decide which calls fail or find no tag yet, and start
// again at each open.
struct Reader
{
    std::mutex lock;
    LfReaderConfig config;
    bool open = false;
    bool readerMode = false;
    bool field = false;
    int lastError = TSLF_ERROR_NONE;
    int typeQueries = 0;
    int readerModeCalls = 0;
    int uidRequests = 0;
    int writes = 0;
};

Reader &reader()
{
    static Reader instance;
    return instance;
}

// Records the error and gives the -1 that the exported calls return. The caller must hold the
// lock.
int fail(Reader &r, int error)
{
    r.lastError = error;
    return -1;
}

bool usable(Reader &r, int handle)
{
    if (handle != Handle || !r.open) {
        r.lastError = TSLF_ERROR_NOT_OPEN;
        return false;
    }
    return true;
}

// Common path of the write calls. The checks run from handle to field to tag type, and only an
// attempt that passes them uses up one of the configured failures: with failWrites at 2, the first
// two such attempts fail and the third reaches the journal.
int writeCard(const char *format, int handle, int transponderType, int facility, int card)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    if (!usable(r, handle))
        return -1;
    if (!r.field || r.config.tagType == 0)
        return fail(r, TSLF_ERROR_NO_TAG);
    if (transponderType != r.config.tagType)
        return fail(r, TSLF_ERROR_WRONG_TAG);
    if (r.writes++ < r.config.failWrites)
        return fail(r, TSLF_ERROR_COMMAND);
    std::ofstream journal(r.config.journal, std::ios::app);
    journal << format << " type=" << transponderType << " facility=" << facility << " card=" << card << '\n';
    r.lastError = TSLF_ERROR_NONE;
    return 0;
}

} // namespace

extern "C" {

// Reports the configured reader and returns 1, the number of names. This is the only place where
// the settings are loaded, so it must run before an open can succeed. An open reader stays open
// and its counters keep running.
int TSLF_GetUSBDeviceNames(char *names, int size)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    // Each look for readers reads the settings afresh, so a test can change them.
    r.config = LfReaderConfig::read(LfReaderConfig::defaultPath());
    if (!names || size <= 0)
        return fail(r, TSLF_ERROR_BUFFER);
    if (r.config.reader.empty())
        return fail(r, TSLF_ERROR_NO_READER);
    // The terminating zero needs room as well: a name of 18 characters requires a buffer of 19.
    if (int(r.config.reader.size()) >= size)
        return fail(r, TSLF_ERROR_BUFFER);
    std::memcpy(names, r.config.reader.c_str(), r.config.reader.size() + 1);
    return 1;
}

// Accepts only the exact name from the settings last loaded; the other arguments are ignored.
// Opening again is allowed and puts mode, field and counters back to their start.
int TSLF_Open(const char *names, int, int, int)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    if (!names || r.config.reader.empty() || r.config.reader != names)
        return fail(r, TSLF_ERROR_NO_READER);
    r.open = true;
    r.readerMode = false;
    r.field = false;
    r.typeQueries = r.readerModeCalls = r.uidRequests = r.writes = 0;
    r.lastError = TSLF_ERROR_NONE;
    return Handle;
}

int TSLF_Close(int handle)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    if (!usable(r, handle))
        return -1;
    r.open = false;
    return 0;
}

// Works without an open reader, so the reason for a failed open can be read. Several successful
// calls leave the previous error in place, so the value means something only after a failure.
int TSLF_GetLastError(int)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    return r.lastError;
}

int TSLF_SetReaderMode(int handle, int mode)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    if (!usable(r, handle))
        return -1;
    // The counter advances on each call that gets this far, so one with a wrong mode also uses up
    // a configured failure. Only mode 1 is accepted.
    if (r.readerModeCalls++ < r.config.failReaderMode || mode != 1)
        return fail(r, TSLF_ERROR_COMMAND);
    r.readerMode = true;
    return 0;
}

int TSLF_SetRF(int handle, int on)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    if (!usable(r, handle))
        return -1;
    r.field = on != 0;
    return 0;
}

int TSLF_ResetTransponder(int handle, int)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    return usable(r, handle) ? 0 : -1;
}

// Needs reader mode first. A result of 0 means no tag and is not an error.
int TSLF_GetTagType(int handle, int)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    if (!usable(r, handle))
        return -1;
    if (!r.readerMode)
        return fail(r, TSLF_ERROR_COMMAND);
    // Queries count only while the field is on. With tagArrivesAfter at 2, two of them return 0
    // and the third gives the type.
    if (!r.field || r.typeQueries++ < r.config.tagArrivesAfter)
        return 0;
    return r.config.tagType;
}

// Copies as much of the UID as fits and returns the number of bytes copied, so a short buffer gets
// a shortened UID without an error. Reader mode is not required here.
int TSLF_UID_Request(int handle, int transponderType, unsigned char *uid, int size)
{
    Reader &r = reader();
    std::lock_guard guard(r.lock);
    if (!usable(r, handle))
        return -1;
    if (!r.field || r.config.tagType == 0 || r.config.uid.empty())
        return fail(r, TSLF_ERROR_NO_TAG);
    if (transponderType != r.config.tagType)
        return fail(r, TSLF_ERROR_WRONG_TAG);
    if (r.uidRequests++ < r.config.failUidRequests)
        return fail(r, TSLF_ERROR_COMMAND);
    if (!uid || size <= 0)
        return fail(r, TSLF_ERROR_BUFFER);
    const int count = std::min(size, int(r.config.uid.size()));
    std::memcpy(uid, r.config.uid.data(), size_t(count));
    return count;
}

// This and the next three calls differ only in the label written to the journal; the last argument
// is ignored.
int TSLF_Write_FSK26Bit(int handle, int type, int facility, int card, int)
{
    return writeCard("FSK26", handle, type, facility, card);
}

int TSLF_Write_FSK34Bit(int handle, int type, int facility, int card, int)
{
    return writeCard("FSK34", handle, type, facility, card);
}

int TSLF_Write_FSK35Bit(int handle, int type, int facility, int card, int)
{
    return writeCard("FSK35", handle, type, facility, card);
}

int TSLF_Write_FSK37Bit(int handle, int type, int facility, int card, int)
{
    return writeCard("FSK37", handle, type, facility, card);
}

} // extern "C"
