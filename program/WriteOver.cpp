#include "WriteOver.h"

#include <QFile>

namespace corvane {

bool writeOver(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeCut)
{
    QFile file(path);
    // Read and write: write-only would truncate the file as it opens.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    if (beforeCut)
        beforeCut();
    return file.resize(bytes.size());
}

} // namespace corvane
