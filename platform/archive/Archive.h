#pragma once

// One direction of an archive, as stored records see it: Serialize code asks
// IsStoring() and then writes through writer() or reads through reader().

#include "ArchiveReader.h"
#include "ArchiveWriter.h"

class Archive
{
public:
    explicit Archive(ArchiveReader &reader) : m_reader(&reader) {}
    explicit Archive(ArchiveWriter &writer) : m_writer(&writer) {}

    bool IsStoring() const { return m_writer != nullptr; }
    bool IsLoading() const { return m_reader != nullptr; }
    ArchiveReader &reader() { return *m_reader; }
    ArchiveWriter &writer() { return *m_writer; }
    ArchiveVersion fileVersion() const { return m_writer ? m_writer->fileVersion() : m_reader->fileVersion(); }
    // False once a read has failed; writing never fails.
    bool ok() const { return m_writer ? true : m_reader->ok(); }

private:
    ArchiveReader *m_reader = nullptr;
    ArchiveWriter *m_writer = nullptr;
};
