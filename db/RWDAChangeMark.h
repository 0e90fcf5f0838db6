#pragma once

#include <QtGlobal>

// What a connection can tell of the writes to its database: two marks are equal
// only when nothing was written in between, by this connection or another.
struct TDAChangeMark
{
    qint64 OtherConnections = 0; // the engine's count of other connections' commits
    qint64 Schema = 0;
    qint64 OwnRows = 0; // rows this connection has changed
    friend bool operator==(const TDAChangeMark &, const TDAChangeMark &) = default;
};
