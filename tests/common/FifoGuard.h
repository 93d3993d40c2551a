#pragma once

// A FIFO in a test folder, for tests that a reader never blocks on one: work that
// hangs in open() anyway is freed by opening the FIFO for writing, and the test fails
// instead of hanging.

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

class FifoGuard
{
public:
    explicit FifoGuard(QString path) : m_path(std::move(path))
    {
        m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
    }
    bool made() const { return m_made; }
    const QString &path() const { return m_path; }
    bool stillAFifo() const
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    // The work's result when it ends within ten seconds; otherwise a failure is added,
    // the work is freed and its late result returned.
    template<typename F>
    auto finishesInTime(F work) const
    {
        auto done = std::async(std::launch::async, work);
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the work hung on the FIFO " << m_path.toStdString();
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        return done.get();
    }

private:
    QString m_path;
    bool m_made = false;
};
