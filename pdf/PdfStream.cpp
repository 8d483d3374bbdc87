// Streams (with deflate compression), raw binary values and the deflate helper.
#include "PdfTypes.h"

#include <zlib.h>

namespace {

// One deflate state per thread, reset between streams: a level-9 state is expensive to set up
// and a document writes many streams.
class TDeflater {
public:
    TDeflater()
    {
        if (deflateInit(&FStream, Z_BEST_COMPRESSION) != Z_OK)
            throw EError("Deflate --zlib could not be initialised.");
    }
    ~TDeflater() { deflateEnd(&FStream); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    void Compress(std::string_view source, std::string& target)
    {
        deflateReset(&FStream);
        const std::size_t start = target.size();
        const uLong bound = deflateBound(&FStream, static_cast<uLong>(source.size()));
        target.resize(start + bound);
        FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.data()));
        FStream.avail_in = static_cast<uInt>(source.size());
        FStream.next_out = reinterpret_cast<Bytef*>(target.data() + start);
        FStream.avail_out = static_cast<uInt>(bound);
        // deflateBound guarantees that a single Z_FINISH call completes.
        const int status = deflate(&FStream, Z_FINISH);
        if (status != Z_STREAM_END) {
            target.resize(start);
            throw EError("Deflate --zlib failed to compress the stream.");
        }
        target.resize(start + FStream.total_out);
    }

private:
    z_stream FStream{};
};

} // namespace

void _PdfDeflate(std::string_view source, std::string& target)
{
    thread_local TDeflater deflater;
    deflater.Compress(source, target);
}

TPdfStream::TPdfStream(TPdfObjectMgr* objectMgr) : FAttributes(TPdfDictionary::CreateDictionary(objectMgr))
{
    FAttributes->AddItem("Length", TPdfNumber::CreateNumber(0));
    FAttributes->AddItem("Filter", TPdfArray::CreateArray(objectMgr));
}

std::unique_ptr<TPdfStream> TPdfStream::CreateStream(TPdfObjectMgr* objectMgr)
{
    return std::make_unique<TPdfStream>(objectMgr);
}

void TPdfStream::InternalWriteStream(TPdfMemoryStream& stream)
{
    TPdfNumber* length = FAttributes->PdfNumberByName("Length");
    const TPdfArray* filter = FAttributes->PdfArrayByName("Filter");
    const bool deflated = filter != nullptr && filter->FindName("FlateDecode") != nullptr;

    std::string_view data = FStream.View();
    // The compression buffer is borrowed from a per-thread pool and given back afterwards, so
    // saving many pages does not allocate per stream.
    thread_local std::string pool;
    std::string compressed;
    compressed.swap(pool);
    struct TGiveBack {
        std::string& Buffer;
        std::string& Pool;
        ~TGiveBack() { Buffer.swap(Pool); }
    } giveBack{compressed, pool};
    if (deflated) {
        compressed.clear();
        _PdfDeflate(data, compressed);
        data = compressed;
    }
    if (length != nullptr)
        length->SetValue(static_cast<std::int32_t>(data.size()));

    FAttributes->WriteToStream(stream);
    stream.Write("\r\nstream\r\n");
    stream.Write(data);
    stream.Write("\nendstream");
}

void TPdfBinary::InternalWriteStream(TPdfMemoryStream& stream) { stream.Write(FStream.View()); }
