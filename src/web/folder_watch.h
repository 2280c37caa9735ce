#pragma once

#include <QString>

namespace shutterhand {

// Tells whether the entries of one folder may have changed since it was last asked, from the kernel's
// inotify events for that folder: a file added, removed, renamed, written or touched. The events are
// read when asked, so a change made before the question is always seen. Without a watch (a new folder,
// a folder that went away, a full event queue, or no inotify) the answer is "changed".
class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool changedSince(const QString& folder);

private:
    void reset();

    QString m_folder;
    int m_fd = -1;
    int m_watch = -1;
};

}  // namespace shutterhand
