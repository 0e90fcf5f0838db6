/*
 * Packs one byte stream into an in-memory compound (OLE2) file with libgsf and returns the file's
 * bytes. Every failing step throws ERWError, and TGsfPtr releases the library objects on the way
 * out.
 */
#include "RWOleFile.h"

#include "RWExceptions.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

namespace {

struct TUnref
{
    void operator()(gpointer pObject) const { g_object_unref(pObject); }
};
template <class T>
using TGsfPtr = std::unique_ptr<T, TUnref>;

void InitGsfOnce()
{
    // call_once runs gsf_init a single time, even when exports run on several threads.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

[[noreturn]] void Fail()
{
    throw ERWError(QStringLiteral("Die Excel-Datei konnte nicht aufgebaut werden"));
}

} // namespace

QByteArray BuildOleFile(const QString &pStreamName, const QByteArray &pStream)
{
    InitGsfOnce();
    TGsfPtr<GsfOutput> memory(gsf_output_memory_new());
    {
        TGsfPtr<GsfOutfile> ole(gsf_outfile_msole_new(memory.get()));
        if (!ole)
            Fail();
        const QByteArray name = pStreamName.toUtf8();
        TGsfPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), name.constData(), FALSE));
        if (!stream)
            Fail();
        // All three steps run before the single check, so both outputs get closed even when the
        // write fails.
        const bool written = gsf_output_write(stream.get(), size_t(pStream.size()),
                                              reinterpret_cast<const guint8 *>(pStream.constData()));
        const bool streamClosed = gsf_output_close(stream.get());
        const bool oleClosed = gsf_output_close(GSF_OUTPUT(ole.get()));
        if (!written || !streamClosed || !oleClosed)
            Fail();
    }
    const gsf_off_t size = gsf_output_size(memory.get());
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    // Closing the compound file closed the memory too; its bytes stay until it is freed.
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
}
