#include "Resources.h"

#include <QIcon>

#include <mutex>

// Q_INIT_RESOURCE names a global function, so it must be called outside any namespace.
static void registerCorvaneResources()
{
    Q_INIT_RESOURCE(corvane);
}

namespace corvane::ui::resources {

void init()
{
    static std::once_flag once;
    std::call_once(once, registerCorvaneResources);
}

QIcon applicationIcon()
{
    init();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/corvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon openLogIcon()
{
    init();
    QIcon icon;
    icon.addFile(openLog16, QSize(16, 16));
    icon.addFile(openLog32, QSize(32, 32));
    return icon;
}

} // namespace corvane::ui::resources
