// Common main of every test program: a private config home and runtime folder,
// then a QApplication so that widgets can be tested offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    const QByteArray root = home.path().toLocal8Bit();
    QDir(home.path()).mkpath("config");
    QDir(home.path()).mkpath("runtime");
    QDir(home.path()).mkpath("data");
    QFile::setPermissions(home.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qputenv("XDG_DATA_HOME", root + "/data");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setOrganizationName("VANDOLT");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
