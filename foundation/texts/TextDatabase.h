#pragma once

// Loading the texts of the current UI language from the text database "VANTA.db" in
// the program folder.

class SQLiteWrapper;

namespace Utils {

// (Re)loads the message texts and the UI texts of the current UI language index. True
// when both tables loaded; the new texts then replace the old ones in one step. On any
// failure the texts stay as they were: a missing database returns false silently, a
// database that cannot be opened or read shows its error box first.
bool LoadTextTables();

// The connection to the text database, kept open after a load.
SQLiteWrapper &TextDatabaseWrapper();

} // namespace Utils
