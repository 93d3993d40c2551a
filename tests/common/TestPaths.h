#pragma once

// Folders and files of this build that the tests, benchmarks and fuzz targets read: the
// program folder, test data, built packs and fixture libraries. Each binary gets them
// from one small source the build writes for it (kalvio_target_paths in
// cmake/KalvioTargets.cmake), not as compile definitions: a path compiled into every
// object would tie each object to its folder, and a clone in another folder could not
// take any of them from the compiler cache. A binary defines only the paths it was given.

#include <QString>

namespace TestPaths {

// Every test binary.
QString programDir();  // the program folder of the build (<build>/bin)
// The files of the program folder that a program started from the build may rewrite, as
// the build made them (<build>/shipped): the default settings file and the sample
// template folder. A test that needs them as shipped reads them here, never in
// programDir(), where the operator's own settings may stand.
QString shippedProgramDir();
QString testDataDir(); // tests/<folder>/data of the source tree
QString japanesePack(); // the built Japanese pack, for binaries that ask for it

// Named by a binary's own CMakeLists.txt.
QString buildDir();
QString sourceDir();
QString sdkVariantDir();
QString testPacks();
QString textDatabase();
QString shellFixtures();
QString languagePacks();
QString geometryPacks();
QString pluginFixtureDir();
QString managerFixtureDir();
QString textSourcesDir();
QString textdbTool();
QString testArabicPack();
QString moduleWithoutTranslation();
QString japaneseTs();
QString printerSimIni();
QString runWrittenFiles(); // what a run writes into the program folder, '|'-separated

} // namespace TestPaths
