// What registering many pictures in one document costs: a report that shows a photo per patient
// record can hold thousands of images, and each new one is looked up by name before it is added.
//
//   AddXObject_Images/N   N one-pixel image XObjects added under the names Im1 ... ImN to a
//                         fresh document (NewDoc, one page); the time of the whole document
//
// Constant-time lookups make the time per image the same for 1,000 and for 16,000 images.
#include "PdfDoc.h"
#include "PdfFonts.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::unique_ptr<TPdfImage> OnePixelImage(TPdfObjectMgr* mgr)
{
    auto image = TPdfImage::CreateStream(mgr);
    TPdfDictionary* attributes = image->Attributes();
    attributes->AddItem("Type", TPdfName::CreateName("XObject"));
    attributes->AddItem("Subtype", TPdfName::CreateName("Image"));
    attributes->AddItem("ColorSpace", TPdfName::CreateName("DeviceRGB"));
    attributes->AddItem("Width", TPdfNumber::CreateNumber(1));
    attributes->AddItem("Height", TPdfNumber::CreateNumber(1));
    attributes->AddItem("BitsPerComponent", TPdfNumber::CreateNumber(8));
    image->Stream().Write(std::string_view("\xFF\x00\x00", 3));
    return image;
}

void AddXObject_Images(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    PdfRegisterStandardFonts();
    for (auto _ : state) {
        TPdfDoc doc;
        doc.NewDoc();
        doc.AddPage();
        for (int i = 1; i <= count; ++i)
            doc.AddXObject("Im" + std::to_string(i), OnePixelImage(doc.GetXref()));
        benchmark::DoNotOptimize(doc.GetXObject("Im1"));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(AddXObject_Images)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
