#pragma once

#include <QString>

class QIcon;

// Paths of the resources embedded in the program (resources/corvane.qrc).
namespace corvane::ui::resources {

// The help document: resource "HelpData" of type "HelpDataType".
inline const QString helpData = QStringLiteral(":/HelpDataType/HelpData");
// The About box's badge (190 by 71, 256 colours) and its pale picture of sensor hardware.
inline const QString badge = QStringLiteral(":/images/PoweredBy.bmp");
inline const QString sensorPicture = QStringLiteral(":/images/SensorHardware.jpg");
// The Open Log button picture, 16 and 32 pixels.
inline const QString openLog16 = QStringLiteral(":/images/OpenLog16.png");
inline const QString openLog32 = QStringLiteral(":/images/OpenLog32.png");

// Registers the embedded resources. The resource file is compiled into a static library, so
// a program has to ask for it once; calling this again does nothing.
void init();

// The application icon in all its sizes.
QIcon applicationIcon();
// The Open Log button picture.
QIcon openLogIcon();

} // namespace corvane::ui::resources
