#pragma once

// What the fuzz targets share: the input as bytes and a check that stops the run
// with a message, so that libFuzzer and the corpus replay both report it.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize);

inline QByteArray FuzzInput(const uint8_t *pData, size_t pSize)
{
    // A copy that owns its bytes: readers may rely on the terminating zero Qt adds.
    return QByteArray(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(pSize));
}

inline void FuzzCheck(bool pHolds, const char *pRule)
{
    if (pHolds)
        return;
    std::fprintf(stderr, "fuzz rule broken: %s\n", pRule);
    std::abort();
}
