#include "sourcetreewatch.h"

#include "nativepaths.h"
#include "sourcetree.h"
#include "syncsources.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What a folder is watched for: anything that changes what a run would copy. Reading is not
// a change; a link is never followed to watch what it points at.
constexpr uint32_t WatchedEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                   IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// The events of the entries of a folder, as opposed to those of the folder itself.
constexpr uint32_t EntryEvents =
    IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("./") : path.left(slash + 1);
}

} // namespace

SourceTreeWatch::SourceTreeWatch(QObject *parent) : QObject(parent)
{}

SourceTreeWatch::~SourceTreeWatch()
{
    stop();
}

bool SourceTreeWatch::start(const SyncSet &set)
{
    stop();
    const bool isFolder = set.source.endsWith(QLatin1Char('/'));
    m_top = isFolder ? set.source : folderOf(set.source);
    m_fileName = isFolder ? QString() : set.source.mid(m_top.size());
    m_subfolders = isFolder && set.includeSubfolders;
    m_folderPatterns = folderPatternsOf(set.exclusionFilters);
    m_inclusionFilters = set.inclusionFilters;
    m_exclusionFilters = set.exclusionFilters;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    watchTree(m_top);
    if (m_folders.isEmpty()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("no watch is left");
        stop();
        return false;
    }
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SourceTreeWatch::readChanges);
    return true;
}

void SourceTreeWatch::stop()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd); // takes every watch of it away
    m_fd = -1;
    m_folders.clear();
    m_ranOut = false;
}

void SourceTreeWatch::watchTree(const QString &folder)
{
    // Parents first, so that where the watches run out the part nearest the top is watched.
    QStringList toWatch{folder};
    for (qsizetype next = 0; next < toWatch.size(); ++next) {
        if (!watchFolder(toWatch.at(next))) {
            if (!m_ranOut) {
                m_ranOut = true;
                emit watchesRanOut(watchedFolders(), toWatch.at(next));
            }
            return;
        }
        if (!m_subfolders)
            continue;
        QStringList names;
        QList<FolderLeftOut> notEntered;
        if (listSubfolders(toWatch.at(next), names, notEntered).isError())
            continue; // an unreadable folder; the run says so
        for (const QString &name : std::as_const(names))
            if (!isLeftOutFolder(name))
                toWatch.append(toWatch.at(next) + name + QLatin1Char('/'));
    }
}

bool SourceTreeWatch::watchFolder(const QString &folder)
{
    const int watch = ::inotify_add_watch(m_fd, nativePath(folder).constData(), WatchedEvents);
    if (watch >= 0) {
        m_folders.insert(watch, folder);
        return true;
    }
    // Other failures (a folder gone or closed to this user meanwhile) leave that folder out.
    if (errno == ENOSPC)
        return false;
    if (folder == m_top)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
    return true;
}

void SourceTreeWatch::forgetTree(const QString &folder)
{
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (it.value().startsWith(folder)) {
            ::inotify_rm_watch(m_fd, it.key());
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

bool SourceTreeWatch::isLeftOutFolder(const QString &name) const
{
    return isExcludedFolder(name, m_folderPatterns);
}

bool SourceTreeWatch::concernsSet(const QString &folder, const QString &name, bool isFolder) const
{
    if (!m_fileName.isEmpty())
        return folder == m_top && name == m_fileName;
    if (isFolder)
        return m_subfolders && !isLeftOutFolder(name);
    // A file the set's patterns leave out is no change of the set's.
    ListedFile file;
    file.name = name;
    file.hidden = name.startsWith(QLatin1Char('.'));
    return !filterListing({file}, m_inclusionFilters, m_exclusionFilters).isEmpty();
}

void SourceTreeWatch::readChanges()
{
    if (m_fd < 0)
        return;
    bool anyChange = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Changes were lost, folders made among them too: the tree is watched afresh
                // (a folder watched already keeps its watch).
                anyChange = true;
                if (!m_ranOut)
                    watchTree(m_top);
                continue;
            }
            const auto found = m_folders.constFind(event->wd);
            if (found == m_folders.constEnd())
                continue; // a watch taken away already
            const QString folder = *found;
            if (event->mask & IN_IGNORED) {
                // The folder is gone (removed, or its file system unmounted).
                m_folders.remove(event->wd);
                anyChange = anyChange || m_fileName.isEmpty();
                continue;
            }
            if (!(event->mask & EntryEvents)) {
                // The folder itself removed or moved: its parent's event tells, or, for the top,
                // the source is gone from where the set looks for it.
                anyChange = anyChange || folder == m_top;
                continue;
            }
            const QString name = pathFromNative(event->name, qsizetype(std::strlen(event->name)));
            const bool isFolder = event->mask & IN_ISDIR;
            if (!concernsSet(folder, name, isFolder))
                continue;
            anyChange = true;
            if (!isFolder)
                continue;
            const QString path = folder + name + QLatin1Char('/');
            if (event->mask & IN_MOVED_FROM)
                forgetTree(path);
            else if (event->mask & (IN_CREATE | IN_MOVED_TO))
                watchTree(path);
        }
    }
    if (anyChange)
        emit changed();
}
