#pragma once

// The picture an image field's cell value names, for the workbook and text imports.
// A value may be absolute, relative to the project folder or to the source file, name
// a .jpg that exists as .jpeg, or be a bare name of a picture somewhere in the project's
// or the source's folder tree. The trees are searched at most once per source; the
// folder found there, or chosen by the operator when asked, serves every later value.
//
// The lookup state belongs to the import dialog: the dialog's thread uses it while it
// fills the source grid (and may ask), the worker during a run (and never asks).

#include "FolderTreeListing.h"
#include "ImagePathSearch.h"
#include "ImportErrors.h"
#include "ImportRecordLoop.h"
#include "ImportRunState.h"

#include <QString>

#include <functional>
#include <map>

// The folder picker of the main window, replaceable in tests.
class ImageFolderPicker
{
public:
    virtual ~ImageFolderPicker() = default;
    // The chosen folder, empty when the operator cancels.
    virtual QString BrowseImageFolder() = 0;
};

class ImageFieldLookup
{
public:
    // projectFolder: the open project's folder.
    explicit ImageFieldLookup(QString projectFolder = QString());

    // A new source: forgets the folder found or chosen for the previous one.
    void openSource(const QString &sourcePath);
    // A new run: the folder trees are listed again when a value finds no file.
    void beginRun()
    {
        m_listings.clear();
        m_folderNames.clear();
    }
    void setFolderPicker(ImageFolderPicker *picker) { m_picker = picker; }

    void MakeImagePathCandidates(const QString &value);
    QString ResolveImagePath(const QString &value, bool mayAsk);
    bool FindOtherExtensionImage(const QString &value, QString &out);

    // Stores one image value of a source row into its column of the record: the resized
    // copy's path, or nothing with a problem reported. Stop when a cancel came during
    // the resize (the copy is removed).
    using Resizer = std::function<QString(const QString &path)>;
    ImportRecordLoop::RowResult storeImageValue(int row, const QString &field, const QString &rawValue,
                                                ImportRecord &record, ImportErrorLog &errors,
                                                const ImportRunState &state);
    void setResizerForTests(Resizer resizer) { m_resize = std::move(resizer); }

    const QString &imageFolder() const { return m_imageFolder; }
    bool imageFolderKnown() const { return m_imageFolderKnown; }
    bool imageFolderSearched() const { return m_imageFolderSearched; }
    const QString &imagePathInProject() const { return m_imagePathInProject; }
    const QString &imagePathNearSource() const { return m_imagePathNearSource; }
    // How many folder trees were listed for values without a file.
    int treeListings() const { return m_treeListings; }
    // How many folders were read for names missing as written, in the run's values.
    int foldersRead() const { return m_folderNames.foldersRead(); }

private:
    QString sourceFolder() const;
    bool searchTrees(const QString &name, bool sameName, QString &out);
    // The tree under the folder as listed once in this run.
    const FolderTreeListing &listing(const QString &folder);
    using VariantFinder = bool (*)(const QString &path, QString &out);
    bool findInProject(VariantFinder find, QString &out) const;

    QString m_projectFolder;
    QString m_sourcePath;
    QString m_imagePathInProject;
    QString m_imagePathNearSource;
    QString m_imageFolder;
    bool m_imageFolderKnown = false;
    bool m_imageFolderSearched = false;
    ImageFolderPicker *m_picker = nullptr;
    Resizer m_resize;
    // Values whose file is missing are looked for in other extensions in the trees: one
    // listing per tree and run, not a walk per value.
    std::map<QString, FolderTreeListing> m_listings;
    int m_treeListings = 0;
    // A name missing as written is matched without case against its folder read once
    // per run.
    FolderNames m_folderNames;
};
