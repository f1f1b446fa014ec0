/*
 * Gives each control's name string a readable constant, as an inline variable so that the files
 * including it share one object. The numbers alone do not identify a control: 按钮EX1, 标签EX1,
 * 编辑框EX1, 图片框EX1 and 窗口EX1 are five different ones.
 */
#pragma once

#include <QString>

// The names of the main window's controls: their object names.
namespace pelomir::names {

inline const QString CloseButton = QStringLiteral("按钮EX4");
inline const QString HintLabel = QStringLiteral("标签EX14");
inline const QString BannerLabel = QStringLiteral("标签EX2");
inline const QString ImportButton = QStringLiteral("按钮EX3");
inline const QString FileDialog = QStringLiteral("通用对话框1");
inline const QString IconImportButton = QStringLiteral("按钮EX2");
inline const QString DownloadButton = QStringLiteral("按钮EX1");
inline const QString NumberLabel = QStringLiteral("标签EX1");
inline const QString NumberBox = QStringLiteral("编辑框EX1");
inline const QString SaveButton = QStringLiteral("按钮EX9");
inline const QString IconBox = QStringLiteral("图片框EX2");
inline const QString AvatarBox = QStringLiteral("图片框EX1");
inline const QString Skin = QStringLiteral("窗口EX1");

} // namespace pelomir::names
