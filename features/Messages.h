#pragma once

#include "platform/http/HttpClient.h"
#include "platform/imaging/PictureDecoder.h"

#include <QSize>
#include <QString>
#include <QStringList>

// What the handlers tell the user, in one place.
namespace pelomir::messages {

inline const QString SaveTitle = QStringLiteral("Zelvor提示：保存成功！");
inline const QString SaveFailedTitle = QStringLiteral("Zelvor提示：保存失败");
inline const QString DownloadFailedTitle = QStringLiteral("Zelvor提示：获取头像失败");
inline const QString ImportFailedTitle = QStringLiteral("Zelvor提示：导入失败");
// The open-file dialog's title, for the avatar and for the icon.
// The avatar animation's corner label: the frame shown of how many, and whether it is paused.
QString frameLabel(int shown, int frames, bool paused);
inline const QString OpenPictureTitle = QStringLiteral("打开图片");
inline const QString OpenIconTitle = QStringLiteral("导入DIY图标");

inline const QString OpenFolderButton = QStringLiteral("打开文件夹");
inline const QString OkButton = QStringLiteral("确定");

// "已保存到：<dir>下" and the file's name on the next line.
QString savedTo(const QString& directory, const QString& fileName);
// Saved to the Pictures folder, where an installed program saves.
QString savedInPictures(const QString& directory, const QString& fileName);
// Saved to the Pictures folder because the program's folder took nothing.
QString savedInstead(const QString& directory, const QString& fileName, const QString& runDirectory,
                     const QString& why);
QString saveFailed(const QString& fileName, const QString& reason);
// The Pictures folder failed too, after the program's folder.
QString saveFailedTwice(const QString& fileName, const QString& reason, const QString& fallbackName,
                        const QString& fallbackReason);
// The program's folder took nothing and there is no home folder.
QString nowhereToSave(const QString& fileName, const QString& reason);
QString folderNotOpened(const QString& directory);

// The HD export.
inline const QString ExportTitle = QStringLiteral("导出高清头像");
inline const QString ExportedTitle = QStringLiteral("Zelvor提示：导出成功！");
inline const QString ExportFailedTitle = QStringLiteral("Zelvor提示：导出失败");
inline const QString ExportSizeLabel = QStringLiteral("图片大小：");
// One for each of ExportChoice::kSides.
inline const QStringList ExportSideTexts = {QStringLiteral("640 × 640（QQ头像的最大尺寸）"),
                                            QStringLiteral("1024 × 1024"),
                                            QStringLiteral("2048 × 2048")};
inline const QString ExportRoundCheck = QStringLiteral("圆形，透明边角");
inline const QString ExportRoundNote = QStringLiteral("圆形以外的四角透明，存为 PNG 图片");
inline const QString ExportRoundNoteAnimated =
    QStringLiteral("圆形以外的四角透明，存为 PNG、GIF 或 WebP 图片");
inline const QString ExportPreviewLabel = QStringLiteral("预览：");
inline const QString ExportAnywayButton = QStringLiteral("仍然导出");
inline const QString ExportCancelled = QStringLiteral("已取消导出");
// Ctrl+Shift+S while a download runs: for the avatar, or for an export's large picture.
inline const QString ExportWaitsForDownload =
    QStringLiteral("正在获取头像，获取完后再按 Ctrl+Shift+S 导出高清头像（Esc 取消获取）");
inline const QString ExportFetchUnderWay =
    QStringLiteral("正在为导出获取高清头像，请稍候（Esc 取消导出）");
inline const QString NextButton = QStringLiteral("下一步");
inline const QString CancelButton = QStringLiteral("取消");
inline const QString PngFilter = QStringLiteral("PNG 图片 (*.png)");
inline const QString JpegFilter = QStringLiteral("JPEG 图片 (*.jpg *.jpeg)");
inline const QString GifFilter = QStringLiteral("GIF 动画 (*.gif)");
inline const QString WebpFilter = QStringLiteral("WebP 动画 (*.webp)");
inline const QString ExportProgressText = QStringLiteral("正在导出动画……");
inline const QString PictureFilesFilter = QStringLiteral(
    "图片文件 (*.jpg *.jpeg *.jpe *.jfif *.png *.bmp *.gif *.tif *.tiff *.ico *.webp *.heic "
    "*.heif *.avif *.jxl)");
inline const QString AllFilesFilter = QStringLiteral("所有文件 (*)");
// A library the program loads when it needs it is missing: "程序安装不完整（缺少 libcurl）…".
QString installationIncomplete(const QString& library);
// Why nothing was written when the picture could not be encoded.
inline const QString PictureNotMade = QStringLiteral("无法生成图片");
inline const QString LargeAvatarFailedTitle = QStringLiteral("Zelvor提示：获取高清头像失败");
inline const QString SmallPictureButton = QStringLiteral("用小图导出");
QString exportFailed(const QString& fileName, const QString& reason);
// The file name's ending is none of the formats written.
QString exportFormatUnknown(const QString& fileName);
// The export dialog's note for an animated avatar of that many frames.
QString exportMotionNote(int frames);
// The downloaded avatar's 640-pixel version did not come; problem says why.
QString largeAvatarFailed(const QString& problem);
// An export of side would enlarge the avatar's pixels (part: only a part of its picture is
// used) or the icon's, drawn at drawn; and the sharp choice, if one is offered (else 0), or
// the largest sharp side.
QString avatarNotSharp(QSize pixels, bool part, int side);
QString iconNotSharp(QSize pixels, QSize drawn);
// count stickers would be enlarged; pixels and drawn are the most enlarged one's.
QString stickerNotSharp(QSize pixels, QSize drawn, int count);
QString sharpSuggestion(int offered, int sharpSide);
// The large avatar came smaller than asked for; notSharp says what that means.
QString largeAvatarSmall(QSize pixels, const QString& notSharp);
// The export's name was taken by another file after the dialog; it went elsewhere.
QString nameTakenMeanwhile(const QString& fileName);

QString invalidNumber();
// The download button's caption while a download runs.
inline const QString DownloadBusyCaption = QStringLiteral("正在获取头像…\r\n按Esc键取消");
// The save button's caption while the picture is written.
inline const QString SaveBusyCaption = QStringLiteral("正在保存…");
// A network's sign-in page or another web page came back instead of the avatar.
inline const QString WebPageInstead =
    QStringLiteral("服务器返回的是一个网页，而不是头像图片。\n\n"
                   "所在的网络可能需要先登录（比如酒店、机场、公司的无线网络）。"
                   "请在浏览器里打开任意网页，登录后再试。");
// Why a download gave no avatar: from the HTTP outcome.
QString downloadFailed(const HttpResult& result);
// Why the downloaded bytes are no avatar.
QString downloadNotShown(DecodedPicture::Status status);

QString fileUnreadable(const QString& path);
QString fileEmpty(const QString& path);
QString fileIsFolder(const QString& path);
QString fileNotShown(const QString& path, DecodedPicture::Status status);

// Drops, the clipboard, undo and the round-avatar guide; their message
// boxes use the import titles.
// Why dropped or pasted picture data is not shown.
QString dataNotShown(DecodedPicture::Status status);
// The clipboard's owner did not hand over its data in time.
QString clipboardNoAnswer();
// Several files came in one drop or paste; the picture used is named.
QString severalFiles(bool dropped, int count, const QString& used);
inline const QString DroppedFolder = QStringLiteral("文件夹不能当作图片，请拖入图片文件");
inline const QString AddressNotWeb =
    QStringLiteral("只能使用网页上的图片（http 或 https 地址），这个地址打不开");
// A dropped address gave a web page: most likely a link, not a picture.
inline const QString AddressIsWebPage =
    QStringLiteral("拖入的地址打开的是一个网页，而不是图片。请直接拖动网页上的图片本身");
inline const QString AddressWhileBusy = QStringLiteral("正在获取图片，请等它结束再拖入");

// Notes that pass through the hint label.
inline const QString ClipboardHasNoPicture = QStringLiteral("剪贴板里没有图片或图片文件");
inline const QString Copied = QStringLiteral("已复制到剪贴板，可以直接粘贴到聊天窗口里");
inline const QString CopyFailed = QStringLiteral("没能复制图片，请再试一次");
inline const QString NothingToUndo = QStringLiteral("没有可以撤销的操作了");
inline const QString NothingToRedo = QStringLiteral("没有可以重做的操作了");
inline const QString IconPartlyOutsideCircle =
    QStringLiteral("图标有一部分在圆形头像之外，会被裁掉");
inline const QString IconOutsideCircle = QStringLiteral("图标整个在圆形头像之外，聊天里看不到它");
inline const QString NumberDigitsOnly = QStringLiteral("QQ号码只能填数字");
inline const QString DownloadCancelled = QStringLiteral("已取消获取头像，头像没有改变");
inline const QString ImportCancelled = QStringLiteral("已取消导入，图片没有改变");
// A press, click or drop held back while a picture is imported.
inline const QString ImportUnderWay = QStringLiteral("正在导入图片，按Esc键取消");
inline const QString FramingNote =
    QStringLiteral("滚轮缩放头像，按住头像拖动移动画面；右键菜单可以拉伸、裁成正方形或复位");
inline const QString IconLookNote = QStringLiteral(
    "滚轮或 +/- 缩放图标，Shift+滚轮或 [ ] 旋转（加 Ctrl 每次1°）；右键菜单可以翻转、复位");
inline const QString BuiltInIconFailed = QStringLiteral("没能换上这个内置图标，请再试一次");
inline const QString AddressNotForSticker =
    QStringLiteral("网页图片的地址不能直接做贴纸，请先把图片存到电脑上，再添加贴纸");
inline const QString BuiltInStickerFailed = QStringLiteral("没能添加这个贴纸，请再试一次");
inline const QString StickerNote =
    QStringLiteral("拖动移动，拖角缩放，拖圆点旋转；+/- 缩放，[ ] 旋转，Delete 删除，"
                   "Ctrl+D 复制，PageUp/PageDown 换层");
inline const QString LockedStickerNote =
    QStringLiteral("这个贴纸已锁定，点不中也拖不动；在图层列表（Ctrl+L）里可以解锁");
// More stickers than one avatar holds.
QString tooManyStickers(int most);
// The words of a text sticker, as the layers' list names it.
QString layerTextName(const QString& words);

// The skin's T-shirt badge at the window's top right: a picture only.
inline const QString SkinBadgeTip =
    QStringLiteral("窗口皮肤的装饰图案（小T恤），只是好看，点它没有作用");

// The picture boxes' menus and the gallery of built-in icons.
inline const QString MenuStretch = QStringLiteral("拉伸填满");
inline const QString MenuCropSquare = QStringLiteral("保持比例裁成正方形");
inline const QString MenuReset = QStringLiteral("复位");
inline const QString MenuExportHd = QStringLiteral("导出高清头像…");
inline const QString MenuZoomIn = QStringLiteral("放大");
inline const QString MenuZoomOut = QStringLiteral("缩小");
inline const QString MenuTurnLeft = QStringLiteral("向左转15°");
inline const QString MenuTurnRight = QStringLiteral("向右转15°");
inline const QString MenuFlip = QStringLiteral("水平翻转");
inline const QString MenuKeepAspect = QStringLiteral("保持原比例");
inline const QString MenuGallery = QStringLiteral("内置图标…");
inline const QString MenuUndo = QStringLiteral("撤销");
inline const QString MenuRedo = QStringLiteral("重做");
inline const QString MenuCopy = QStringLiteral("复制");
inline const QString MenuPaste = QStringLiteral("粘贴");
inline const QString MenuRemoveIcon = QStringLiteral("移除图标");
inline const QString MenuAddSticker = QStringLiteral("添加贴纸…");
inline const QString MenuPasteSticker = QStringLiteral("粘贴为贴纸");
inline const QString MenuDeleteSticker = QStringLiteral("删除贴纸");
inline const QString MenuDuplicateSticker = QStringLiteral("复制一份贴纸");
inline const QString MenuRaiseSticker = QStringLiteral("上移一层");
inline const QString MenuLowerSticker = QStringLiteral("下移一层");
inline const QString MenuAddText = QStringLiteral("添加文字…");
inline const QString MenuStickerOpacity = QStringLiteral("不透明度");
inline const QString MenuLayers = QStringLiteral("图层…");
// The layers' list.
inline const QString LayersTitle = QStringLiteral("图层");
inline const QString LayersHint = QStringLiteral(
    "上面的盖住下面的。拖动一行换位置；↑/↓\u00a0选择，PageUp/PageDown\u00a0上移/下移，"
    "H\u00a0隐藏，L\u00a0锁定，Delete\u00a0删除，Ctrl+Z\u00a0撤销，Esc\u00a0关闭");
inline const QString LayersEmpty =
    QStringLiteral("还没有贴纸：右键头像，选“添加贴纸…”或“添加文字…”");
inline const QString LayerIconRow = QStringLiteral("图标（总在最上面）");
inline const QString LayerAvatarRow = QStringLiteral("头像（总在最下面）");
inline const QString LayerPictureName = QStringLiteral("贴纸");
inline const QString LayerHideTip = QStringLiteral("隐藏（H）：不显示，也不保存、复制、导出");
inline const QString LayerShowTip = QStringLiteral("显示（H）");
inline const QString LayerLockTip = QStringLiteral("锁定（L）：点不中，也拖不动");
inline const QString LayerUnlockTip = QStringLiteral("解锁（L）");
inline const QString LayerDeleteTip = QStringLiteral("删除（Delete）");
// The words' small editor.
inline const QString TextDialogTitle = QStringLiteral("添加文字");
inline const QString TextDefault = QStringLiteral("新年快乐");
inline const QString TextLabel = QStringLiteral("文字");
inline const QString TextSizeLabel = QStringLiteral("字号");
inline const QString TextColourLabel = QStringLiteral("颜色");
inline const QString TextOutlineLabel = QStringLiteral("描边");
inline const QString TextFontLabel = QStringLiteral("字体");
inline const QString TextBoldLabel = QStringLiteral("加粗");
inline const QString TextShadowLabel = QStringLiteral("阴影");
inline const QString TextOtherColour = QStringLiteral("其他颜色…");
inline const QString TextOtherColourTitle = QStringLiteral("文字颜色");
inline const QString TextEdgeColourTip = QStringLiteral("描边的颜色…");
inline const QString TextEdgeColourTitle = QStringLiteral("描边颜色");
inline const QString TextFlowLabel = QStringLiteral("排列");
inline const QString TextFlowLines = QStringLiteral("横排");
inline const QString TextFlowVertical = QStringLiteral("竖排");
inline const QString TextFlowRing = QStringLiteral("环形文字");
inline const QString TextFlowRingTip = QStringLiteral("沿头像的圆圈排列，从顶部居中");
inline const QString TextKeysHint = QStringLiteral("Enter 确定，Shift+Enter 换行");
inline const QString TextPreviewTip = QStringLiteral("添加后的头像");
QString textCutShort(int most);
// The steps' names, after 撤销 and 重做 in the menus.
inline const QString StepAvatarPicture = QStringLiteral("更换头像");
inline const QString StepIconPicture = QStringLiteral("更换图标");
inline const QString StepRemoveIcon = QStringLiteral("移除图标");
inline const QString StepMoveIcon = QStringLiteral("移动图标");
inline const QString StepIconLook = QStringLiteral("调整图标");
inline const QString StepFraming = QStringLiteral("调整头像画面");
inline const QString StepAddSticker = QStringLiteral("添加贴纸");
inline const QString StepAddText = QStringLiteral("添加文字");
inline const QString StepEditText = QStringLiteral("修改文字");
inline const QString StepMoveSticker = QStringLiteral("移动贴纸");
inline const QString StepStickerLook = QStringLiteral("调整贴纸");
inline const QString StepDeleteSticker = QStringLiteral("删除贴纸");
inline const QString StepDuplicateSticker = QStringLiteral("复制贴纸");
inline const QString StepRestackSticker = QStringLiteral("调整贴纸层次");
inline const QString StepHideSticker = QStringLiteral("隐藏贴纸");
inline const QString StepShowSticker = QStringLiteral("显示贴纸");
inline const QString StepLockSticker = QStringLiteral("锁定贴纸");
inline const QString StepUnlockSticker = QStringLiteral("解锁贴纸");
inline const QString GalleryTitle = QStringLiteral("内置图标");
inline const QString GalleryHint = QStringLiteral("点一下换上图标；方向键选择，回车确定，Esc 关闭");
inline const QString GalleryStickerHint =
    QStringLiteral("单击：换掉图标\nShift+单击（或 Shift+回车）：添加为贴纸");
// What a failure box's details button copies for a bug report.
inline const QString CopyDetailsButton = QStringLiteral("复制详细信息");
inline const QString ReportVersion = QStringLiteral("版本");
inline const QString ReportLog = QStringLiteral("最近的日志");
inline const QString ReportNoLog = QStringLiteral("（没有记录）");

// Design files (.pelomir): 保存作品 and 打开作品.
inline const QString MenuSaveDesign = QStringLiteral("保存作品…");
inline const QString MenuOpenDesign = QStringLiteral("打开作品…");
inline const QString SaveDesignTitle = QStringLiteral("保存作品");
inline const QString OpenDesignTitle = QStringLiteral("打开作品");
inline const QString DesignSavedTitle = QStringLiteral("Zelvor提示：作品已保存");
inline const QString DesignFailedTitle = QStringLiteral("Zelvor提示：打开作品失败");
inline const QString DesignNotSavedTitle = QStringLiteral("Zelvor提示：保存作品失败");
inline const QString DesignFilter = QStringLiteral("Pelomir 作品 (*.pelomir)");
inline const QString StepOpenDesign = QStringLiteral("打开作品");
inline const QString DesignUnderWay = QStringLiteral("正在打开作品，按Esc键取消");
inline const QString DesignCancelled = QStringLiteral("已取消打开作品");
// Why a design file was not opened: its path and what was wrong with it.
QString designDamaged(const QString& path);
QString designNewer(const QString& path);
QString designMismatch(const QString& path);
QString designTooLarge(const QString& path, qint64 mostBytes);
QString notADesign(const QString& path);
QString designNotSaved(const QString& path, const QString& reason);

} // namespace pelomir::messages
