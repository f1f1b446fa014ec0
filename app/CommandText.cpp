/*
 * Builds the text the command line prints and returns it as strings; nothing here writes output or
 * keeps state between calls. A message function hands a Chinese and an English literal to say(),
 * which picks one by the system locale, and then fills the numbered placeholders. Both literals of
 * a pair therefore have to use the same placeholder numbers, though their order in the sentence
 * may differ. Reasons for a failure go through cause(), which prefers a sentence chosen from the
 * transfer's outcome and falls back on the text it was given.
 */
#include "app/CommandText.h"

#include "features/BatchMessages.h"

#include <QDir>
#include <QLocale>

namespace pelomir::cli {

namespace {

// For display only: on Windows out/a.png is shown as out\a.png, elsewhere the path stays as it is.
// The result goes into messages and is not used to open a file.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A raw string, so line breaks and column spacing reach the terminal exactly as typed, and a
// closing parenthesis followed directly by a straight double quote would end it early. say()
// decodes it as UTF-8, so its bytes have to be UTF-8 too.
const char* const kHelpZh = R"(用法：
  pelomir [作品.pelomir]            打开窗口（和作品）
  pelomir export [--number QQ号码 | --avatar 图片] [--design 作品.pelomir]
                 [--sticker 名称或图片]... [--text 文字]... [--size 150|640|1024|2048]
                 [--round] -o 输出文件
  pelomir batch --numbers 文件|- [--design 作品.pelomir] [--sticker 名称或图片]...
                [--text 文字]...
                [--size 150|640|1024|2048] [--round] [--format png|jpg] [--jobs 1-4]
                -o 文件夹
  pelomir --list-stickers          列出内置贴纸的中文名和英文名
  pelomir --help                   显示这段说明

export 制作一张头像：头像取自 QQ号码（先取 640 × 640 的大图，没有时用 100 × 100 的
小图）或图片文件；--sticker 放上内置贴纸（如 皇冠 或 crown）或图片文件，--text 放上
文字，都像在窗口里新添加的一样摆放。--size 是边长（默认 640；150 与“保存高清图片”
相同），--round 做成圆形、四角透明。格式按输出文件的扩展名：.png、.jpg、.jpeg、.gif
或 .webp。--design 按“保存作品…”存下的作品摆放一切（只给作品时用它自己的头像），
--sticker 和 --text 再加在它上面。

batch 为一批QQ号码各做一张：号码每行一个，或用空格、逗号、顿号隔开（- 从标准输入
读取），写成 文件夹/<号码>.png（--format jpg 时 .jpg；--size 150 默认 .jpg）。最多同时
下载 4 个（--jobs），服务器要求放慢（HTTP 429 或 503）时按 Retry-After 等待；一个号码
失败不影响其他号码。

不需要显示器。http_proxy、https_proxy、no_proxy 与窗口里一样生效。已有的文件不会
被覆盖：名字已被占用时写成 名字(2).png、名字(3).png……

退出码：0 全部写成；1 有号码或图片失败；2 用法错误。
)";

// Carries the same facts as the Chinese text above: options, sizes, defaults and exit statuses are
// typed out in both, so a change to one has to be made in the other.
const char* const kHelpEn = R"(Usage:
  pelomir [DESIGN.pelomir]         open the window (with the design)
  pelomir export [--number QQ | --avatar PICTURE] [--design DESIGN.pelomir]
                 [--sticker NAME_OR_PICTURE]... [--text WORDS]... [--size 150|640|1024|2048]
                 [--round] -o OUT
  pelomir batch --numbers FILE|- [--design DESIGN.pelomir] [--sticker NAME_OR_PICTURE]...
                [--text WORDS]...
                [--size 150|640|1024|2048] [--round] [--format png|jpg] [--jobs 1-4]
                -o DIR
  pelomir --list-stickers          list the built-in stickers' Chinese and ASCII names
  pelomir --help                   show this text

export makes one avatar picture: the avatar of a QQ number (its 640 x 640 picture, or the
100 x 100 one when there is none) or a picture file; --sticker lays a built-in sticker (such
as 皇冠 or crown) or a picture file over it, --text lays words over it, each placed as the
window places a new one. --size is the side in pixels (640 unless given; 150 is what the
window's save writes), --round makes it round with transparent corners. The format follows
OUT's ending: .png, .jpg, .jpeg, .gif or .webp. --design places everything as a design saved
with 保存作品… placed it (given alone, with the design's own avatar); --sticker and --text are
laid over it.

batch makes one for each QQ number in FILE (one a line, or separated by spaces, commas or
、; - reads standard input) as DIR/<number>.png (.jpg with --format jpg, and by default with
--size 150). At most 4 downloads run at once (--jobs); when the server asks to slow down
(HTTP 429 or 503) they wait as its Retry-After says; one failed number never stops the rest.

No display is needed. http_proxy, https_proxy and no_proxy apply as in the window. No file is
ever replaced: a name that is taken gives name(2).png, name(3).png and so on.

Exit status: 0 when everything was written, 1 when a number or picture failed, 2 on bad usage.
)";

// An empty result means that there is no English sentence for the outcome, and cause() then uses
// the problem text instead. The switch has no default, so a compiler can point out an outcome
// added later; until it gets a case, it ends at the empty return as well.
QString englishCause(HttpOutcome outcome, int status) {
    switch (outcome) {
    // Neither outcome describes a broken transfer, so a failure that comes with one of them has
    // its reason in the problem text.
    case HttpOutcome::Ok:
    case HttpOutcome::Cancelled:
        break;
    case HttpOutcome::InvalidUrl:
    case HttpOutcome::CannotReach:
        return QStringLiteral("cannot reach the avatar server; check the network connection");
    case HttpOutcome::TimedOut:
        return QStringLiteral("the avatar server did not answer in time");
    // The one case that uses status: 503 gives "HTTP 503" at the end of the sentence.
    case HttpOutcome::ErrorStatus:
        return QStringLiteral("the avatar server answered with an error: HTTP %1").arg(status);
    case HttpOutcome::ProxyLogin:
        return QStringLiteral("the proxy asks for a login (HTTP 407), which is never sent");
    case HttpOutcome::BadCertificate:
        return QStringLiteral("the server's certificate could not be verified");
    case HttpOutcome::CutOff:
        return QStringLiteral("the connection broke before the avatar was complete");
    case HttpOutcome::TooLarge:
        return QStringLiteral("the server's answer is too large");
    case HttpOutcome::BadRedirect:
    case HttpOutcome::TooManyRedirects:
    case HttpOutcome::LocalRedirect:
        return QStringLiteral("the avatar server redirected to an address that is refused");
    case HttpOutcome::NotInstalled:
        return QStringLiteral("the installation is incomplete (libcurl is missing); "
                              "reinstall Pelomir");
    }
    return {};
}

} // namespace

// In English, TimedOut gives the fixed sentence and problem is ignored, while Ok gives the first
// paragraph of problem in whatever language it was written. Under a Chinese locale the outcome is
// not looked at, so problem has to hold a usable text there.
QString cause(const QString& problem, HttpOutcome outcome, int status) {
    const QString english = chinese() ? QString() : englishCause(outcome, status);
    return english.isEmpty() ? messages::firstParagraph(problem) : english;
}

// Compares the language alone, so zh_CN and zh_TW both count as Chinese.
bool chinese() {
    return QLocale::system().language() == QLocale::Chinese;
}

// Placeholders are left in the result for the caller to fill. The text is copied into the QString,
// so the pointers need to be valid only during the call.
QString say(const char* zh, const char* en) {
    return QString::fromUtf8(chinese() ? zh : en);
}

QString help() {
    return say(kHelpZh, kHelpEn);
}

QString usageHint() {
    return say("用 pelomir --help 查看用法。", "See pelomir --help.");
}

QString unknownOption(const QString& option) {
    return say("不认识的选项：%1", "unknown option: %1").arg(option);
}

QString missingValue(const QString& option) {
    return say("%1 后面缺少值", "%1 needs a value").arg(option);
}

// The English sentence names the value first, hence %2 before %1: "--size" and "300" give "300 is
// not a value of --size". Passing both to one arg() call fills them in a single pass, so a value
// that itself contains %1 is not filled again.
QString badValue(const QString& option, const QString& value) {
    return say("%1 不能是 %2", "%2 is not a value of %1").arg(option, value);
}

QString unexpected(const QString& argument) {
    return say("多余的参数：%1", "unexpected argument: %1").arg(argument);
}

QString exclusive(const QString& a, const QString& b) {
    return say("%1 和 %2 只能用一个", "use %1 or %2, not both").arg(a, b);
}

QString missing(const QString& what) {
    return say("缺少 %1", "%1 is missing").arg(what);
}

QString unknownSticker(const QString& name) {
    return say("没有叫“%1”的内置贴纸，也没有这个图片文件（pelomir --list-stickers 列出内置贴纸）",
               "no built-in sticker is called \"%1\" and no such picture file exists "
               "(pelomir --list-stickers lists them)")
        .arg(name);
}

QString tooManyStickers(int most) {
    return say("一张头像最多放 %1 个贴纸和文字", "one avatar holds at most %1 stickers and words")
        .arg(most);
}

QString unknownFormat(const QString& path) {
    return say("不知道要写成哪种格式：%1（请用 .png、.jpg 或 .jpeg 结尾）",
               "cannot tell the format of %1 (end it with .png, .jpg or .jpeg)")
        .arg(shown(path));
}

// One arg() call for both values matters here: with two chained calls, a file named a%2.png would
// have the reason inserted into its name.
QString cannotRead(const QString& path, const QString& reason) {
    return say("无法读取 %1：%2", "cannot read %1: %2").arg(shown(path), reason);
}

QString noNumbers() {
    return say("没有可以制作的QQ号码（5到12位数字）", "no QQ numbers (5 to 12 digits) given");
}

QString written(const QString& path) {
    return say("已写入 %1", "written: %1").arg(shown(path));
}

// Unlike the messages that take a path, this puts what in as given, so a caller passing a path has
// to convert its separators first.
QString failed(const QString& what, const QString& reason) {
    return say("%1 失败：%2", "%1 failed: %2").arg(what, reason);
}

QString smallAvatar(const QString& number) {
    return say("%1 没有 640 × 640 的头像，用了 100 × 100 的小图",
               "%1 has no 640 x 640 avatar; its 100 x 100 one was used")
        .arg(number);
}

// Each chained arg() fills the lowest number still left, so the order of the calls must follow %1,
// %2, %3. The values are plain digits and cannot bring in new placeholders: 3, 10 and 1 give "3 /
// 10 done, 1 failed".
QString progress(int ended, int total, int failedCount) {
    return say("已完成 %1 / %2，失败 %3", "%1 / %2 done, %3 failed")
        .arg(ended)
        .arg(total)
        .arg(failedCount);
}

// The written count is there even when it is zero, and the other two appear only above zero: 8, 2
// and 0 give "8 written, 2 failed".
QString summary(int writtenCount, int failedCount, int cancelled) {
    QString text = say("写入了 %1 张头像", "%1 written").arg(writtenCount);
    // Each optional part brings its own leading comma, full-width in Chinese, so leaving one out
    // leaves no stray punctuation.
    if (failedCount > 0) {
        text += say("，%1 个失败", ", %1 failed").arg(failedCount);
    }
    if (cancelled > 0) {
        text += say("，%1 个已取消", ", %1 cancelled").arg(cancelled);
    }
    return text;
}

} // namespace pelomir::cli
