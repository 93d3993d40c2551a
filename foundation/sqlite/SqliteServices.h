#pragma once

// The two services of other foundation parts that the wrapper calls, through functions
// that tests can replace: the Sort/Detail switch of the settings file and the guarded
// removal of automatic temporary image files. An empty function restores the real one.

#include <QString>

#include <functional>

namespace SqliteServices {

// The value of Detail in section Sort of the settings file, default "NO".
QString sortDetail();
void setSortDetailReaderForTests(std::function<QString()> reader);

// Deletes the file when it is one of the program's automatic temporary image files.
bool deleteAutoTempImageFile(const QString &path);
void setTempImageDeleterForTests(std::function<bool(const QString &)> deleter);

} // namespace SqliteServices
