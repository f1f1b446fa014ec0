/*
 * Builds the Chinese texts the user reads about downloads, pictures that cannot be shown, saving,
 * exporting, stickers and design files. The functions only compose strings from their arguments
 * and fixed wording; showing them is left to the caller. Decode failures share kindLimit(), whose
 * two halves are joined differently for a download, a file and bare data. Where user text such as
 * a path goes in, the order of the arg() calls matters, because a percent sign in it could pass
 * for a placeholder.
 */
#include "features/Messages.h"

#include "platform/ui/MessageText.h"

#include <QDir>
#include <optional>

namespace pelomir::messages {

namespace {

// Puts a path into the platform's own separators before it is marked for display.
QString shown(const QString& path) {
    return markedPath(QDir::toNativeSeparators(path));
}

// Empty for a status without a name here; errorStatus() then leaves the brackets out.
QString statusText(int status) {
    switch (status) {
    case 400:
        return QStringLiteral("请求无效");
    case 403:
        return QStringLiteral("拒绝访问");
    case 404:
        return QStringLiteral("找不到头像");
    case 500:
        return QStringLiteral("服务器内部错误");
    case 502:
    case 503:
    case 504:
        return QStringLiteral("服务器暂时不可用");
    case 511:
        return QStringLiteral("网络需要先登录");
    default:
        return {};
    }
}

// The way out of a failed download.
const QString kCheckNetwork = QStringLiteral("请检查网络连接后再试。");
// Named together because the NotInstalled status does not say which library is missing.
const QString kPictureLibraries = QStringLiteral("libjpeg、libtiff、libheif 或 libjxl");
const QString kImportInstead = QStringLiteral(
    "服务器上可能没有这个号码的头像：可以点“导入”，从电脑里选一张图片（本地导入）。");

// The number is always given, the name only if known: 503 reads "HTTP 503（服务器暂时不可用）", while 418
// reads just "HTTP 418". The advice then depends on the status.
QString errorStatus(int status) {
    const QString name = statusText(status);
    QString text = QStringLiteral("头像服务器返回了错误：HTTP %1%2。")
                       .arg(status)
                       .arg(name.isEmpty() ? QString() : QStringLiteral("（%1）").arg(name));
    // 410 has no name in statusText() but gets the same way out as 404: the picture is not there,
    // so trying again later would not help.
    if (status == 404 || status == 410) {
        return text + QStringLiteral("\n\n") + kImportInstead;
    }
    // 511 comes from the network in between, so the user has to log in before another try can
    // work.
    if (status == 511) {
        return text + QStringLiteral("\n\n请在浏览器里打开任意网页，登录网络后再试。");
    }
    return text + QStringLiteral("请稍后再试。");
}

// A picture within the pixel limit that would still take more memory or time than one of
// its kind may: what is wrong, without the full stop, and what to do.
struct KindLimit {
    // Each caller ends it in its own way: a full stop for a download or bare data, a colon and the
    // path for a file.
    QString what;
    // Left out for downloads, where downloadNotShown() uses only what.
    QString advice;
};

// No value means the status is not a limit of one kind of picture, and the caller goes on to its
// own wording; the general TooLarge is such a case. The figures in these texts are written out by
// hand, so a limit changed in the decoder must be changed here too.
std::optional<KindLimit> kindLimit(DecodedPicture::Status status) {
    using Status = DecodedPicture::Status;
    switch (status) {
    case Status::TooLargeForFormat:
        return KindLimit{
            QStringLiteral("图片像素太多，这种格式的图片无法在有限的内存里打开"),
            QStringLiteral("请把图片缩小到1600万像素以内，或另存为普通的 JPG 或 PNG 后再试。")};
    case Status::TooLargeProgressive:
        // The pixel counts follow from the 120 MB: 40 million pixels leave 3 bytes each, 20
        // million 6 and 15 million 8. That is what two-byte coefficients take at 1.5, 3 and 4
        // samples a pixel, for ordinary colour, 4:4:4 and CMYK.
        return KindLimit{QStringLiteral("图片像素太多，渐进式 JPEG 图片要整张放进内存，"
                                        "最多占用120MB，无法在有限的内存里打开"),
                         QStringLiteral("一般的彩色照片最多约4000万像素，色彩不压缩（4:4:4）的"
                                        "约2000万，CMYK 的约1500万。请把图片缩小，"
                                        "或另存为普通（非渐进式）的 JPG 或 PNG 后再试。")};
    case Status::TooLargeBlocks:
        return KindLimit{QStringLiteral("图片的数据块太大：这张 TIFF 图片一次要读入超过96MB，"
                                        "无法在有限的内存里打开"),
                         QStringLiteral("请另存为普通的 JPG 或 PNG，"
                                        "或分成小条存放的 TIFF 后再试。")};
    case Status::TooLargeWhole:
        return KindLimit{QStringLiteral("图片像素太多，HEIC、AVIF 和 JPEG XL 图片要整张解码，"
                                        "无法在有限的内存里打开"),
                         QStringLiteral("请把图片缩小到5000万像素以内，"
                                        "或另存为普通的 JPG 或 PNG 后再试。")};
    case Status::TooManyScans:
        return KindLimit{QStringLiteral("图片的扫描层太多：这张渐进式 JPEG 分的层太多，"
                                        "打开要花太长时间"),
                         QStringLiteral("渐进式 JPEG 最多可以分300层，图片越大，可以分的层越少。"
                                        "图片也可能已损坏。请另存为普通的 JPG 或 PNG 后再试。")};
    case Status::TooManyFrames:
        return KindLimit{QStringLiteral("动画的帧太多：最多可以打开1000帧的动画"),
                         QStringLiteral("请减少动画的帧数，或另存为静态图片后再试。")};
    case Status::TooLargeAnimation:
        return KindLimit{QStringLiteral("动画太大：所有帧合起来超过256MB，"
                                        "无法在有限的内存里打开"),
                         QStringLiteral("请减少动画的帧数或把它缩小，或另存为静态图片后再试。")};
    case Status::TooLargeToHold:
        return KindLimit{QStringLiteral("图片文件太大：这种格式的图片要整个读入内存，"
                                        "文件不能超过64MB"),
                         QStringLiteral("请另存为普通的 JPG 或 PNG 后再试。")};
    default:
        return std::nullopt;
    }
}

} // namespace

// Frame 3 of 12 reads "3/12", or "暂停 3/12" while paused.
QString frameLabel(int shown, int frames, bool paused) {
    const QString count = QStringLiteral("%1/%2").arg(shown).arg(frames);
    return paused ? QStringLiteral("暂停 ") + count : count;
}

// Joined with + and not arg(), so a percent sign in the file name stays as it is. The name goes in
// unmarked, on its own line below the folder.
QString savedTo(const QString& directory, const QString& fileName) {
    return QStringLiteral("已保存到：") + shown(directory) + QStringLiteral("下\n") + fileName;
}

QString savedInPictures(const QString& directory, const QString& fileName) {
    return savedTo(directory, fileName) +
           QStringLiteral("\n\n安装的 Pelomir 把图片存到你的“图片”文件夹。");
}

QString savedInstead(const QString& directory, const QString& fileName, const QString& runDirectory,
                     const QString& why) {
    // The arg() call binds to the literal alone, not to the whole sum, so a "%1" in the saved
    // file's name is left untouched. Passing both values in one call also keeps a "%2" in the
    // folder's path from being replaced by the reason.
    return savedTo(directory, fileName) +
           QStringLiteral("\n\n没能存到程序所在的文件夹 %1，已改存到“图片”文件夹。\n原因：%2")
               .arg(shown(runDirectory), why);
}

// Also the opening of saveFailedTwice() and nowhereToSave(), which add what became of the
// fallback. Both values go in at once, so neither is searched for placeholders.
QString saveFailed(const QString& fileName, const QString& reason) {
    return QStringLiteral("图片没有保存。\n\n文件：%1\n原因：%2").arg(shown(fileName), reason);
}

QString saveFailedTwice(const QString& fileName, const QString& reason, const QString& fallbackName,
                        const QString& fallbackReason) {
    // Only the second literal takes the fallback's name and reason; the first failure's text is
    // already complete.
    return saveFailed(fileName, reason) +
           QStringLiteral("\n\n改存到“图片”文件夹也没有成功。\n文件：%1\n原因：%2")
               .arg(shown(fallbackName), fallbackReason);
}

QString nowhereToSave(const QString& fileName, const QString& reason) {
    return saveFailed(fileName, reason) +
           QStringLiteral("\n\n找不到你的主文件夹，也就没有“图片”文件夹可以改存，"
                          "没有可以保存图片的地方。");
}

QString folderNotOpened(const QString& directory) {
    return QStringLiteral("无法打开文件夹，请在文件管理器里自己打开：\n%1").arg(shown(directory));
}

QString exportFailed(const QString& fileName, const QString& reason) {
    return QStringLiteral("图片没有导出。\n\n文件：%1\n原因：%2").arg(shown(fileName), reason);
}

QString exportMotionNote(int frames) {
    return QStringLiteral("头像是 %1 帧的动画：存为 .gif 或 .webp 时导出动画，"
                          "存为 .png 或 .jpg 时只导出现在显示的这一帧")
        .arg(frames);
}

QString exportFormatUnknown(const QString& fileName) {
    return QStringLiteral("只能导出 PNG、JPEG、GIF 或 WebP 图片。\n\n文件：%1\n\n"
                          "请把文件名的结尾改成 .png、.jpg、.gif 或 .webp。")
        .arg(shown(fileName));
}

// One arg(side) fills both places of %3. With part set, pixels is the size of the part used and
// not of the whole original. No full stop at the end, so that more can follow.
QString avatarNotSharp(QSize pixels, bool part, int side) {
    return (part ? QStringLiteral("头像取用的部分只有 %1 × %2，导出 %3 × %3 会不清晰")
                 : QStringLiteral("头像原图只有 %1 × %2，导出 %3 × %3 会不清晰"))
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(side);
}

QString iconNotSharp(QSize pixels, QSize drawn) {
    return QStringLiteral("图标原图只有 %1 × %2，要放大到 %3 × %4，会不清晰")
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(drawn.width())
        .arg(drawn.height());
}

// With several stickers, pixels and drawn must belong to the one enlarged most, since the text
// says so. For 3 stickers, 40 × 40 drawn at 200 × 200, it names the count first and then that
// one's sizes.
QString stickerNotSharp(QSize pixels, QSize drawn, int count) {
    const QString most = count > 1
                             ? QStringLiteral("%1 个贴纸的原图不够大：放大最多的只有").arg(count)
                             : QStringLiteral("贴纸原图只有");
    // The count is already filled into most, so no placeholder is left in it to upset the
    // numbering here.
    return QStringLiteral("%1 %2 × %3，要放大到 %4 × %5，会不清晰")
        .arg(most)
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(drawn.width())
        .arg(drawn.height());
}

// An offered size of 0 or less means there is none to suggest; the text then names the largest
// sharp side and advises a bigger picture. So (256, 90) suggests 256 × 256, and (0, 90) says about
// 90 × 90.
QString sharpSuggestion(int offered, int sharpSide) {
    if (offered > 0) {
        return QStringLiteral("建议导出 %1 × %1。").arg(offered);
    }
    return QStringLiteral("约 %1 × %1 以内才清晰，可以换一张更大的图片。").arg(sharpSide);
}

// Ends in a question, so it needs a prompt that can be answered. notSharp goes in last, after both
// numbers have found their places.
QString largeAvatarSmall(QSize pixels, const QString& notSharp) {
    return QStringLiteral("头像服务器给的高清头像只有 %1 × %2。\n\n%3\n\n仍然导出吗？")
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(notSharp);
}

QString nameTakenMeanwhile(const QString& fileName) {
    return QStringLiteral("%1 在导出时已被另一个文件占用，那个文件没有动，图片存成了新的名字。")
        .arg(fileName);
}

// The problem stands as a paragraph of its own, so it should be a finished text such as
// downloadFailed() returns.
QString largeAvatarFailed(const QString& problem) {
    return QStringLiteral("没能从头像服务器获取这个号码的 640 × 640 高清头像：\n\n%1\n\n"
                          "可以改用现在的 100 × 100 小图导出，但放大后不如高清头像清晰。")
        .arg(problem);
}

QString invalidNumber() {
    return QStringLiteral("请输入正确的QQ号码：5到12位数字。");
}

QString installationIncomplete(const QString& library) {
    return QStringLiteral("程序安装不完整（缺少 %1），请重新安装 Pelomir。").arg(library);
}

// Empty for Ok and Cancelled, which leave nothing to report, so a caller should check before
// showing it. The switch has no default, which lets the compiler warn when an outcome is added
// without a text.
QString downloadFailed(const HttpResult& result) {
    switch (result.outcome) {
    case HttpOutcome::Ok:
    case HttpOutcome::Cancelled:
        return {};
    case HttpOutcome::InvalidUrl:
    case HttpOutcome::CannotReach:
        return QStringLiteral("无法连接到头像服务器。") + kCheckNetwork;
    case HttpOutcome::TimedOut:
        return QStringLiteral("连接头像服务器超时。") + kCheckNetwork;
    // The one outcome for which result.status is read.
    case HttpOutcome::ErrorStatus:
        return errorStatus(result.status);
    // Another try through the same proxy would meet the same demand, so the advice is a different
    // network or a local picture.
    case HttpOutcome::ProxyLogin:
        return QStringLiteral("网络代理要求登录（HTTP 407），本程序不会向代理发送用户名和密码。\n\n"
                              "请换一个不需要登录的代理或网络再试，也可以点“导入”选一张本地图片。");
    case HttpOutcome::BadCertificate:
        // The last sentence ends in a colon so that kCheckNetwork completes it.
        return QStringLiteral(
                   "头像服务器把请求转到了HTTPS地址，但那里的安全证书无法验证，"
                   "已停止下载。\n\n所在的网络可能需要先登录，或电脑的日期和时间不对：") +
               kCheckNetwork;
    case HttpOutcome::CutOff:
        return QStringLiteral("头像没有下载完整，连接中途断开了。") + kCheckNetwork;
    case HttpOutcome::TooLarge:
        return QStringLiteral("服务器返回的数据太大，已停止下载。");
    case HttpOutcome::BadRedirect:
        return QStringLiteral("头像服务器把请求转到了不支持的地址，已停止下载。");
    case HttpOutcome::TooManyRedirects:
        return QStringLiteral("头像服务器的转向次数太多，已停止下载。");
    case HttpOutcome::NotInstalled:
        return installationIncomplete(QStringLiteral("libcurl"));
    case HttpOutcome::LocalRedirect:
        return QStringLiteral("头像服务器把请求转到了你自己电脑或局域网里的地址。\n\n"
                              "为了安全，已拒绝，没有去那里下载。");
    }
    return {};
}

// For a decode that failed: a status not caught on the way down ends as "not a picture", with the
// advice to check the number.
QString downloadNotShown(DecodedPicture::Status status) {
    if (status == DecodedPicture::Status::NotInstalled) {
        return installationIncomplete(kPictureLibraries);
    }
    if (status == DecodedPicture::Status::Damaged) {
        return QStringLiteral("服务器返回的图片已损坏，无法完整显示，请稍后再试。");
    }
    if (const std::optional<KindLimit> limit = kindLimit(status)) {
        // TooManyFrames, for one, reads "服务器返回的动画的帧太多：…" and ends with the full stop added here.
        return QStringLiteral("服务器返回的") + limit->what + QStringLiteral("。");
    }
    if (status == DecodedPicture::Status::TooLarge) {
        return QStringLiteral("服务器返回的图片太大，无法安全打开。");
    }
    if (status == DecodedPicture::Status::Empty) {
        // Empty has a wording of its own only here; fileNotShown() and dataNotShown() let it fall
        // through to their last text.
        return QStringLiteral("服务器返回的不是图片，而是空的回应。\n\n") + kImportInstead;
    }
    return QStringLiteral("服务器返回的不是图片，请确认QQ号码是否正确。\n\n") + kImportInstead;
}

// Covers a missing file as well as a forbidden one, so the text asks the user to check both.
QString fileUnreadable(const QString& path) {
    return QStringLiteral("无法读取这个文件：\n%1\n\n请确认文件还在，并且有读取权限。")
        .arg(shown(path));
}

QString fileEmpty(const QString& path) {
    return QStringLiteral("这个文件是空的：\n%1").arg(shown(path));
}

QString fileIsFolder(const QString& path) {
    return QStringLiteral("这是一个文件夹，不是图片文件：\n%1\n\n请选择文件夹里的一张图片。")
        .arg(shown(path));
}

// The same order of cases as downloadNotShown(), but with the path and the advice, since the user
// can convert a file of their own.
QString fileNotShown(const QString& path, DecodedPicture::Status status) {
    if (status == DecodedPicture::Status::NotInstalled) {
        return installationIncomplete(kPictureLibraries);
    }
    if (status == DecodedPicture::Status::Damaged) {
        return QStringLiteral("图片已损坏，无法完整显示：\n%1").arg(shown(path));
    }
    if (const std::optional<KindLimit> limit = kindLimit(status)) {
        // The arg() call fills only the literal; what is put in front as it is, and path and
        // advice go in together.
        return limit->what + QStringLiteral("：\n%1\n\n%2").arg(shown(path), limit->advice);
    }
    if (status == DecodedPicture::Status::TooLarge) {
        return QStringLiteral("图片太大，无法安全打开：\n%1\n\n请换一张不超过1.5亿像素的图片。")
            .arg(shown(path));
    }
    return QStringLiteral("这个文件不是能显示的图片：\n%1\n\n"
                          "支持 JPG、PNG、BMP、GIF、TIFF、ICO、WebP、HEIC、AVIF 和 JPEG XL 图片。")
        .arg(shown(path));
}

// For pictures that came without a file, as when pasted: fileNotShown() without the path.
QString dataNotShown(DecodedPicture::Status status) {
    if (status == DecodedPicture::Status::NotInstalled) {
        return installationIncomplete(kPictureLibraries);
    }
    if (status == DecodedPicture::Status::Damaged) {
        return QStringLiteral("图片已损坏，无法完整显示。");
    }
    if (const std::optional<KindLimit> limit = kindLimit(status)) {
        return limit->what + QStringLiteral("。\n\n") + limit->advice;
    }
    if (status == DecodedPicture::Status::TooLarge) {
        return QStringLiteral("图片太大，无法安全打开。\n\n请换一张不超过1.5亿像素的图片。");
    }
    return QStringLiteral("这不是能显示的图片，可能已经损坏。\n\n"
                          "支持 JPG、PNG、BMP、GIF、TIFF、ICO、WebP、HEIC、AVIF 和 JPEG XL 图片。");
}

// The count is of all the files that came, not just the pictures. The file name goes in last, so a
// percent sign in it is not taken for the count's place.
QString severalFiles(bool dropped, int count, const QString& used) {
    return (dropped ? QStringLiteral("拖入了 %1 个文件，已使用第一张图片 %2")
                    : QStringLiteral("粘贴了 %1 个文件，已使用第一张图片 %2"))
        .arg(count)
        .arg(used);
}

QString clipboardNoAnswer() {
    return QStringLiteral("剪贴板没有响应：放入内容的程序可能卡住了。\n\n"
                          "请稍后再试，或在那个程序里重新复制。");
}

QString tooManyStickers(int most) {
    return QStringLiteral("一张头像最多放 %1 个贴纸，请先删除一些再添加").arg(most);
}

QString textCutShort(int most) {
    return QStringLiteral("文字最多 %1 个字，多出的部分没有加上").arg(most);
}

// simplified() turns line breaks and runs of spaces into single spaces, so the name stays on one
// line. Eight QChars are kept whole; from nine on, the first eight are followed by "…". Words that
// are only blanks leave just the "文字：".
QString layerTextName(const QString& words) {
    constexpr int kShown = 8;
    const QString line = words.simplified();
    return QStringLiteral("文字：%1")
        .arg(line.size() > kShown ? line.left(kShown) + QStringLiteral("…") : line);
}

// Promises that the avatar has not changed, so a file must be checked in full before anything of
// it is put into the document. designMismatch() promises the same.
QString designDamaged(const QString& path) {
    return QStringLiteral("作品文件已损坏，无法打开：\n%1\n\n当前的头像没有改变。")
        .arg(shown(path));
}

QString designNewer(const QString& path) {
    return QStringLiteral("这个作品文件由较新版本的 Pelomir 保存，本程序无法打开：\n%1\n\n"
                          "请更新 Pelomir 后再打开。")
        .arg(shown(path));
}

QString designMismatch(const QString& path) {
    return QStringLiteral("作品文件里的内容与它的说明不符（图片缺失、多余或无法显示），"
                          "无法打开：\n%1\n\n当前的头像没有改变。")
        .arg(shown(path));
}

// The division drops the remainder: 268435456 bytes read as 256 MB, and a limit under 1 MB would
// read as 0. The number goes in before the path, whose percent signs then do no harm.
QString designTooLarge(const QString& path, qint64 mostBytes) {
    return QStringLiteral("作品文件太大（解开后超过 %1 MB），无法安全打开：\n%2")
        .arg(mostBytes / (1024 * 1024))
        .arg(shown(path));
}

QString notADesign(const QString& path) {
    return QStringLiteral("这不是 Pelomir 的作品文件：\n%1\n\n作品文件以 .pelomir 结尾，"
                          "由“保存作品…”保存。")
        .arg(shown(path));
}

// The reason follows as its own paragraph without a label, unlike in saveFailed(), so it should
// read as a full sentence.
QString designNotSaved(const QString& path, const QString& reason) {
    return QStringLiteral("作品没有保存：\n%1\n\n%2").arg(shown(path), reason);
}

} // namespace pelomir::messages
