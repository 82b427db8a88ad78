// Precompiled once for every library and program of the build: the headers
// most of the sources include. A source still includes what it uses.
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QList>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QCheckBox>
#include <QApplication>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
