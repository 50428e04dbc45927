#include "run.h"

// The checks a set passes before anything is copied, and the questions they ask.

namespace syncrun {

namespace {

QString haltQuestion(const QString &sentence, const QString &path)
{
    return sentence + QStringLiteral("\r\n\r\n[") + path +
           QStringLiteral("]\r\n\r\nContinue with synchronization?");
}

QString sourceQuestion(const QString &source)
{
    return haltQuestion(
        QStringLiteral("Synchronization was halted because the following source file cannot be found."),
        source);
}

QString destinationQuestion(const QString &destination)
{
    return haltQuestion(
        QStringLiteral("Synchronization was halted because the following destination disk could "
                       "not be located. Please ensure that the disk is properly inserted into the "
                       "drive."),
        destination);
}

QString spaceQuestion(const QString &destination)
{
    return haltQuestion(
        QStringLiteral("Synchronization was halted because the following destination disk does "
                       "not have enough available space."),
        destination);
}

QString driveErrorQuestion()
{
    return QStringLiteral(
        "An unexpected error occured while synchronizing [getDiskDriveStatus]. It may be possible "
        "to continue normally.");
}

} // namespace

bool Run::ask(const QString &question)
{
    m_asked = true;
    const WarningAnswer answer = m_host.answerWarning(question);
    if (answer != WarningAnswer::Yes)
        m_endReason = question.section(QStringLiteral("\r\n"), 0, 0);
    if (answer == WarningAnswer::Unanswered) {
        // The question names the path it is about.
        const QString asked = QString(question)
                                  .remove(QStringLiteral("\r\n\r\nContinue with synchronization?"))
                                  .replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "));
        m_skipped.append({m_setNumber, m_setSource, asked, true});
        m_endReason = QStringLiteral("Skipped: nobody answered in time - ") + m_endReason;
        m_setSkipped = true;
    }
    return answer == WarningAnswer::Yes;
}

SetRunFacts Run::factsOf(const SyncSet &set, int code, qsizetype failures) const
{
    SetRunFacts facts{set.source, set.destination, false, QString(), {}};
    if (failures > 0) {
        facts.failureReason =
            QStringLiteral("%1 file(s) not copied: %2").arg(failures).arg(m_failures.last().reason);
    } else if (m_setSkipped) {
        facts.failureReason = m_endReason;
    } else if (code == Outcome::Success) {
        facts.complete = true;
        facts.fileSystem = m_fileSystem;
    } else if (code != Outcome::Cancelled) {
        facts.failureReason = m_endReason.isEmpty() ? QStringLiteral("Error %1").arg(code) : m_endReason;
    }
    return facts;
}

std::optional<int> Run::checkSource(int number, const SyncSet &set, QList<ListedFile> &listing,
                                    RunError &listingError)
{
    bool exists = false;
    if (namesFolder(set.source)) {
        listingError = listSourceFolder(set.source, listing, &m_topLeftOut);
        // A tree's files may all lie in its subfolders.
        exists = !listingError.isError() &&
                 (holdsNormalFile(listing) || (set.includeSubfolders && holdsSubfolder(set.source)));
    } else {
        exists = existsAsNormalFile(set.source);
    }
    if (exists || !m_settings.warnSourceNotFound)
        return std::nullopt;
    if (!ask(sourceQuestion(set.source)))
        return declined(Outcome::WarningDeclined);
    // Going on means going on with the other sets: a source still not there when the user
    // answers leaves its set out, and the run tells so at its end.
    RunError missing;
    if (namesFolder(set.source)) {
        missing = listingError = listSourceFolder(set.source, listing, &m_topLeftOut);
        m_asked = false; // listed after the answer already
    } else {
        qint64 size = 0;
        missing = regularFileSize(set.source, size);
    }
    if (!missing.isError())
        return std::nullopt;
    m_skipped.append({number, set.source, missing.description});
    m_endReason = QStringLiteral("Skipped: the source cannot be found (%1)").arg(missing.description);
    m_setSkipped = true;
    return Outcome::Success;
}

std::optional<int> Run::checkDrive(const SyncSet &set, const QString &destination)
{
    const int status = getDiskDriveStatus(destination);
    if (status == -1) {
        m_endReason = QStringLiteral("The destination names no drive");
        return Outcome::DriveMissing;
    }
    if (status == 1) {
        if (m_settings.warnDestinationNotFound && !ask(destinationQuestion(set.destination)))
            return declined(Outcome::WarningDeclined);
    } else if (status != 0 && !ask(driveErrorQuestion())) {
        return declined(Outcome::DriveCheckDeclined);
    } else if (status == 0) {
        return checkSameDrive(set, destination);
    }
    return std::nullopt;
}

// A destination folder that exists may still not be on the set's disk: the empty mount
// point of a disk that is not plugged in lies on the system disk. It counts as a disk that
// could not be located; Yes to the question means the user moved the destination, and its
// new file system is remembered after the next complete copy.
std::optional<int> Run::checkSameDrive(const SyncSet &set, const QString &destination)
{
    const QString folder = folderOf(destination);
    m_fileSystem = fileSystemIdentityOf(folder);
    const SetHistory *history = m_history ? m_history->findSet(set.source, set.destination) : nullptr;
    const QString mismatch =
        destinationDriveMismatch(folder, history ? history->fileSystem : FileSystemIdentity(), m_fileSystem,
                                 unmountedFstabMountPoint(folder));
    if (mismatch.isEmpty())
        return std::nullopt;
    if (!m_settings.warnDestinationNotFound) {
        m_refusal = mismatch;
    } else if (!ask(destinationQuestion(set.destination))) {
        if (!m_setSkipped)
            m_endReason = mismatch;
        return declined(Outcome::WarningDeclined);
    } else if (m_host.answersYesByItself()) {
        // Only a person can tell that the destination was really moved.
        m_refusal =
            mismatch + QStringLiteral("; a Yes given in advance does not confirm a moved destination");
    }
    return std::nullopt;
}

std::optional<int> Run::checkSpace(const SyncSet &set, const QString &destination, qint64 spaceNeeded)
{
    const qint64 free = freeDiskBytes(destination);
    if (free < spaceNeeded && m_settings.warnDestinationFull && !ask(spaceQuestion(set.destination)))
        return declined(Outcome::WarningDeclined);
    return std::nullopt;
}

} // namespace syncrun
