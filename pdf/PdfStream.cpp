// Streams (with deflate compression), raw binary values and the deflate helper.
#include "PdfTypes.h"

#include <zlib.h>

#include <algorithm>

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

    void Compress(std::string_view source, std::string& target, std::size_t chunk)
    {
        deflateReset(&FStream);
        const std::size_t start = target.size();
        // uLong is 64-bit here; zlib's own counts (avail_in, avail_out) are 32-bit, so a stream
        // past 4 GiB is read and filled one chunk at a time.
        const std::size_t bound = deflateBound(&FStream, static_cast<uLong>(source.size()));
        target.resize(start + bound);
        const char* in = source.data();
        std::size_t inLeft = source.size();
        char* out = target.data() + start;
        std::size_t outLeft = bound;
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            const auto inChunk = static_cast<uInt>(std::min(inLeft, chunk));
            const auto outChunk = static_cast<uInt>(std::min(outLeft, chunk));
            FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
            FStream.avail_in = inChunk;
            FStream.next_out = reinterpret_cast<Bytef*>(out);
            FStream.avail_out = outChunk;
            status = deflate(&FStream, inChunk == inLeft ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t read = inChunk - FStream.avail_in;
            const std::size_t written = outChunk - FStream.avail_out;
            in += read;
            inLeft -= read;
            out += written;
            outLeft -= written;
            // deflateBound leaves room for everything, so a call that moves nothing is a fault.
            if (status == Z_STREAM_ERROR || (status != Z_STREAM_END && read == 0 && written == 0)) {
                target.resize(start);
                throw EError("Deflate --zlib failed to compress the stream.");
            }
        }
        target.resize(start + (bound - outLeft));
    }

private:
    z_stream FStream{};
};

} // namespace

void _PdfDeflate(std::string_view source, std::string& target, std::size_t ChunkSize)
{
    thread_local TDeflater deflater;
    deflater.Compress(source, target, std::max<std::size_t>(ChunkSize, 1));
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
        length->SetValue(static_cast<std::int64_t>(data.size()));

    FAttributes->WriteToStream(stream);
    stream.Write("\r\nstream\r\n");
    stream.Write(data);
    stream.Write("\nendstream");
}

void TPdfBinary::InternalWriteStream(TPdfMemoryStream& stream) { stream.Write(FStream.View()); }
