#pragma once
// Files and folders that only the user may read: the preference file, the caches.
#include <QString>

class QFileDevice;

namespace kav::app {

// Creates `folder` and its missing parents. The folders this call creates are owner-only (0700);
// with `tightenExisting` an existing `folder` itself is made owner-only as well (for folders that
// belong to this application alone, never for a shared one such as the documents folder).
bool makePrivateFolder(const QString &folder, bool tightenExisting);

// Makes an open file (a QSaveFile before its commit) readable and writable by the owner only.
bool makeOwnerOnly(QFileDevice &file);

// Removes the temporary files an interrupted atomic write of `filePath` left beside it
// ("<name>.XXXXXX", six letters or digits). Returns how many were removed.
int removeStaleSaveFiles(const QString &filePath);

} // namespace kav::app
