#include "platform/os/TempFile.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>

namespace pelomir::fs {

namespace {

TempFile::SyncHook& syncHook() {
    static TempFile::SyncHook hook;
    return hook;
}

} // namespace

Status fromErrno(int err) {
    switch (err) {
    // A failure without a cause must not become None, which would count as success.
    case 0:
        return {Error::Unknown, {}};
    case EEXIST:
        return {Error::Exists, {}};
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return {Error::NoSpace, {}};
    case EACCES:
    case EPERM:
        return {Error::Denied, {}};
#ifdef EROFS
    case EROFS:
        return {Error::ReadOnly, {}};
#endif
    case ENOENT:
        return {Error::NotFound, {}};
    case ENOTDIR:
        return {Error::NotFolder, {}};
    case ENAMETOOLONG:
        return {Error::NameTooLong, {}};
    case EISDIR:
        return {Error::IsFolder, {}};
    case EFBIG:
        return {Error::TooBig, {}};
    case EIO:
        return {Error::Device, {}};
    // Unsupported makes the POSIX placeAs try its next way of naming the file.
    case EINVAL:
    case ENOSYS:
#ifdef EOPNOTSUPP
    case EOPNOTSUPP:
#endif
#if defined(ENOTSUP) && (!defined(EOPNOTSUPP) || ENOTSUP != EOPNOTSUPP)
    case ENOTSUP:
#endif
        return {Error::Unsupported, qt_error_string(err)};
    default:
        return {Error::Other, qt_error_string(err)};
    }
}

QString TempFile::newName() {
    // Padding keeps small numbers at 16 digits: 5 gives ".pelomir-0000000000000005.tmp". Unpadded,
    // isOurName would reject it.
    return QStringLiteral(".pelomir-%1.tmp")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

bool TempFile::isOurName(const QString& name) {
    static const QRegularExpression ours(QStringLiteral("^\\.pelomir-[0-9a-f]{16}\\.tmp$"));
    return ours.match(name).hasMatch();
}

void TempFile::setSyncHookForTesting(SyncHook hook) {
    syncHook() = std::move(hook);
}

void TempFile::synced(Synced what, const QString& path) {
    if (const SyncHook& hook = syncHook()) {
        hook(what, path);
    }
}

} // namespace pelomir::fs
