/*
 * Gives each tag-file test a temporary folder of its own, with helpers to make paths in it, write
 * raw bytes to a file there and read a whole file back; a file that cannot be opened reads as
 * empty bytes.
 */
#pragma once

#include "KCLibClasses.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A temporary folder for tag files written and read by one test.
class TagFileTest : public ::testing::Test
{
protected:
    QString PathOf(const QString &name) const { return Folder.filePath(name); }

    QString WriteBytes(const QByteArray &content, const QString &name = QStringLiteral("tags.tl")) const
    {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    static QByteArray ReadBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Folder;
};
