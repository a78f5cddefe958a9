// simple_startup.h: what the desktop program works out before and while it builds its window:
// where Qt looks for its plug-ins, the window's caption and its geometry from the command line.
// Each reads only what it is given and the environment and files its contract names.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

// The geometry when the command line gives none: x 0, y 40, width 1280, height 924.
inline constexpr QRect kDefaultGeometry{0, 40, 1280, 924};

// Qt's one library path, as a path of this file system: "%QD_ROOT%\%QD_SYSTEM%\windows\lib" when
// both are set and not empty, else SystemPath of section Config in c:\orvo_config.ini (at most
// 259 characters), defaulting to the Windows directory; mapped with mapWindowsPath.
QString qtLibraryPath();

// "simple__." and the workstation number, at least three digits with leading zeros.
QString simpleCaption(unsigned workstation);

// Every argument is split at spaces; a piece starting /x=, /y=, /w= or /h= (any case) sets x, y,
// width or height to the number after those three characters, 0 when it is not a whole decimal
// number. Later pieces win; other pieces are ignored.
QRect commandLineGeometry(const QStringList& arguments, QRect geometry = kDefaultGeometry);
