#include "features/Messages.h"

#include <QDir>

namespace pelomir::messages {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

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
    default:
        return {};
    }
}

QString tooLargeForFormatHint() {
    return QStringLiteral("请把图片缩小到1600万像素以内，或另存为普通的 JPG 或 PNG 后再试。");
}

} // namespace

QString savedTo(const QString& directory) {
    return QStringLiteral("以保存到：") + directory + QStringLiteral("下");
}

QString saveFailed(const QString& fileName, const QString& reason) {
    return QStringLiteral("图片没有保存。\n\n文件：%1\n原因：%2").arg(shown(fileName), reason);
}

QString invalidNumber() {
    return QStringLiteral("请输入正确的QQ号码：5到12位数字。");
}

QString downloadFailed(const HttpResult& result) {
    switch (result.outcome) {
    case HttpOutcome::Ok:
    case HttpOutcome::Cancelled:
        return {};
    case HttpOutcome::InvalidUrl:
    case HttpOutcome::CannotReach:
        return QStringLiteral("无法连接到头像服务器，请检查网络连接后再试。");
    case HttpOutcome::TimedOut:
        return QStringLiteral("连接头像服务器超时，请稍后再试。");
    case HttpOutcome::ErrorStatus: {
        const QString name = statusText(result.status);
        return QStringLiteral("头像服务器返回了错误：HTTP %1%2。")
            .arg(result.status)
            .arg(name.isEmpty() ? QString() : QStringLiteral("（%1）").arg(name));
    }
    case HttpOutcome::CutOff:
        return QStringLiteral("头像没有下载完整，连接中途断开了，请重试。");
    case HttpOutcome::TooLarge:
        return QStringLiteral("服务器返回的数据太大，已停止下载。");
    case HttpOutcome::BadRedirect:
        return QStringLiteral("头像服务器把请求转到了不支持的地址，已停止下载。");
    case HttpOutcome::TooManyRedirects:
        return QStringLiteral("头像服务器的转向次数太多，已停止下载。");
    }
    return {};
}

QString downloadNotShown(DecodedPicture::Status status) {
    if (status == DecodedPicture::Status::Damaged) {
        return QStringLiteral("服务器返回的图片已损坏，无法完整显示，请稍后再试。");
    }
    if (status == DecodedPicture::Status::TooLargeForFormat) {
        return QStringLiteral("服务器返回的图片像素太多，这种格式的图片无法在有限的内存里打开。");
    }
    if (status == DecodedPicture::Status::TooLarge) {
        return QStringLiteral("服务器返回的图片太大，无法安全打开。");
    }
    if (status == DecodedPicture::Status::Empty) {
        return QStringLiteral("服务器返回的不是图片，而是空的回应，请稍后再试。");
    }
    return QStringLiteral("服务器返回的不是图片，请确认QQ号码是否正确。");
}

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

QString fileNotShown(const QString& path, DecodedPicture::Status status) {
    if (status == DecodedPicture::Status::Damaged) {
        return QStringLiteral("图片已损坏，无法完整显示：\n%1").arg(shown(path));
    }
    if (status == DecodedPicture::Status::TooLargeForFormat) {
        return QStringLiteral("图片像素太多，这种格式的图片无法在有限的内存里打开：\n%1\n\n%2")
            .arg(shown(path), tooLargeForFormatHint());
    }
    if (status == DecodedPicture::Status::TooLarge) {
        return QStringLiteral("图片太大，无法安全打开：\n%1\n\n请换一张不超过1.5亿像素的图片。")
            .arg(shown(path));
    }
    return QStringLiteral("这个文件不是能显示的图片：\n%1\n\n"
                          "支持 JPG、PNG、BMP、GIF、TIFF、ICO 和 WebP 图片。")
        .arg(shown(path));
}

QString dataNotShown(DecodedPicture::Status status) {
    if (status == DecodedPicture::Status::Damaged) {
        return QStringLiteral("图片已损坏，无法完整显示。");
    }
    if (status == DecodedPicture::Status::TooLargeForFormat) {
        return QStringLiteral("图片像素太多，这种格式的图片无法在有限的内存里打开。\n\n") +
               tooLargeForFormatHint();
    }
    if (status == DecodedPicture::Status::TooLarge) {
        return QStringLiteral("图片太大，无法安全打开。\n\n请换一张不超过1.5亿像素的图片。");
    }
    return QStringLiteral("这不是能显示的图片，可能已经损坏。\n\n"
                          "支持 JPG、PNG、BMP、GIF、TIFF、ICO 和 WebP 图片。");
}

} // namespace pelomir::messages
