// The in-memory PDF document: object manager, file frame, catalog, information, outlines, page
// tree, font and XObject registries and the page canvas, saved as a PDF 1.2 file.
#pragma once

#include "PdfCanvas.h"
#include "PdfCatalog.h"
#include "PdfFallbackFonts.h"
#include "PdfFont.h"
#include "PdfObjectOwner.h"
#include "PdfOutlines.h"
#include "PdfTypes.h"
#include "PdfXref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum TPdfCompressionMethod { cmNone = 0, cmFlateDecode = 1 };

// Appends AKid to AParent's Kids and sets AParent's Count to the number of kids.
void _Pages_AddKids(TPdfDictionary* AParent, TPdfDictionary* AKid);
// The sub-dictionary AName ("Font", "XObject") of the page's Resources; made when missing.
TPdfDictionary* _Page_GetResources(TPdfDictionary* APage, std::string_view AName);

class TPdfDoc : public TPdfObjectOwner {
public:
    TPdfDoc();
    TPdfDoc(const TPdfDoc&) = delete;
    TPdfDoc& operator=(const TPdfDoc&) = delete;
    virtual ~TPdfDoc();

    // Discards any open document and starts an empty one: catalog 1, (outline root 2,)
    // information, page-tree root.
    void NewDoc();
    // Discards the open document; nothing when none is open.
    void FreeDoc();
    // Appends a page of the default size and attaches the canvas to it.
    void AddPage();
    // Writes the whole file into AStream from position 0 and cuts off whatever followed it. A
    // streamed document raises EPdfInvalidOperation: it is written as it is built.
    void SaveToStream(TPdfMemoryStream& AStream);

    // --- streamed documents -----------------------------------------------------------------
    // A document written to ASink while it is built, so that it holds little however long it
    // gets: NewDoc, then StartStreaming. ASink must outlive the document.
    void NewDoc(TPdfOutputSink& ASink);
    // Turns the open document into a streamed one on ASink: the header goes out, and every page
    // so far with its content stream is written and freed.
    // From then on each page is written and freed when the next one begins (or FinishPage);
    // shared objects (fonts, images, outlines, information, catalog) stay in memory until
    // FinishDoc or until the caller says one is complete (FinishObject, FinishXObject). A finished
    // page or object is gone: pointers to it must no longer be used.
    // Once a write to the sink has failed, every further writing call raises
    // EPdfInvalidOperation naming that failure, and FinishDoc never completes.
    void StartStreaming(TPdfOutputSink& ASink);
    bool IsStreamed() const noexcept { return FOut != nullptr; }
    // Whether a write of the streamed document failed (its later writes are all refused).
    bool OutputFailed() const noexcept { return !FOutputFailure.empty(); }
    // Writes the current page and its content stream and frees them; the canvas is left without a
    // page. Nothing when no page is attached.
    void FinishPage();
    // An object the caller will not change any more (an image drawn on one page only, say): it
    // is written now and freed. Nothing for an object already written.
    void FinishObject(TPdfObject* AObject);
    void FinishXObject(std::string_view AName);
    // Ends a streamed document: the current page, then every object still held in number order
    // (the fallback fonts' subsets made first, from every glyph used), the cross-reference table
    // and the trailer; the sink is flushed and the document closed (as FreeDoc). No page at all
    // raises "GetPage --the Page is nil".
    void FinishDoc();
    // A one-page document whose canvas writes nothing: for measuring text only.
    void SetVirtualMode();

    bool HasDoc() const noexcept { return FHasDoc; }
    TPdfCanvas* GetCanvas() const;
    TPdfInfo* GetInfo();
    TPdfCatalog* GetRoot() const;
    TPdfOutlineRoot* GetOutlineRoot() const;
    TPdfTrailer* GetTrailer() const noexcept { return FTrailer.get(); }
    // The page-tree node that AddPage appends to.
    TPdfDictionary* CurrentPages() const noexcept { return FCurrentPages; }

    // The font of exactly that name (letter case matters), created on first use with the
    // resource name F0, F1, ... in creation order.
    TPdfFont* GetFont(const std::string& FontName);
    int FontCount() const noexcept { return static_cast<int>(FFontList.size()); }
    // The document's embedded font for a fallback face, made on first use with the resource
    // name FB0, FB1, ... in creation order. Its subset is made when the document is saved.
    TPdfFallbackFont* GetFallbackFont(const TPdfFontFace& Face);
    int FallbackFontCount() const noexcept { return static_cast<int>(FFallbackFonts.size()); }
    TPdfFallbackFont* FallbackFont(int Index) const { return FFallbackFonts.at(static_cast<std::size_t>(Index)).get(); }

    // The registered XObject whose Name is AName, or none (also once a streamed document has
    // written it).
    TPdfXObject* GetXObject(std::string_view AName) const;
    // Whether an XObject is registered under AName, written or not.
    bool HasXObject(std::string_view AName) const { return FXObjectNames.find(AName) != FXObjectNames.end(); }
    // The object number of the XObject registered under AName, or 0.
    int XObjectNumber(std::string_view AName) const;
    // Registers an image XObject under a unique name; the document owns it from here on.
    void AddXObject(const std::string& AName, std::unique_ptr<TPdfXObject> AXObject);
    // Enters an XObject of the document (registered first when still direct, in which case the
    // document takes it over) in the registry under AName, unless it already carries a Name.
    void RegisterXObject(TPdfXObject* AObject, const std::string& AName);
    void RegisterXObject(std::unique_ptr<TPdfXObject> AObject, const std::string& AName);

    TPdfCompressionMethod CompressionMethod() const noexcept { return FCompressionMethod; }
    // Applies to the pages added afterwards.
    void SetCompressionMethod(TPdfCompressionMethod Value) noexcept { FCompressionMethod = Value; }
    bool UseOutlines() const noexcept { return FUseOutlines; }
    // Read by NewDoc, which alone decides whether the document has an outline root.
    void SetUseOutlines(bool Value) noexcept { FUseOutlines = Value; }
    std::uint16_t DefaultPageWidth() const noexcept { return FDefaultPageWidth; }
    std::uint16_t DefaultPageHeight() const noexcept { return FDefaultPageHeight; }
    void SetDefaultPageWidth(std::uint16_t Value) noexcept { FDefaultPageWidth = Value; }
    void SetDefaultPageHeight(std::uint16_t Value) noexcept { FDefaultPageHeight = Value; }

private:
    TPdfDictionary* CreateCatalog();
    void CreateInfo();
    void CreateOutlines();
    TPdfDictionary* CreatePages(TPdfDictionary* Parent);
    TPdfFont* CreateFont(const std::string& FontName);
    void RequireDoc(const char* Message) const;
    // What saving fills in last: the modification date, open action, outlines and subsets.
    void CompleteObjects();
    // The cross-reference table at the stream's position, then the trailer.
    void WriteTableAndTrailer(TPdfMemoryStream& AStream);
    void RequireStreamed(const char* Operation) const;
    void RequireOutput(const char* Operation) const;
    // Runs a write to the sink; a failure is kept, and refuses every write after it.
    template <class Write>
    void Output(const char* Operation, Write&& AWrite);
    void WriteOut(int ObjectNumber);
    void WritePage(TPdfDictionary* APage);

    // Looks names up by string_view without making a string of each.
    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };

    TPdfCatalog* FRoot = nullptr;
    TPdfDictionary* FCurrentPages = nullptr;
    std::unique_ptr<TPdfCanvas> FCanvas;
    std::unique_ptr<TPdfHeader> FHeader;
    std::unique_ptr<TPdfTrailer> FTrailer;
    TPdfInfo* FInfo = nullptr;
    bool FHasDoc = false;
    std::vector<std::unique_ptr<TPdfFont>> FFontList;
    std::vector<std::unique_ptr<TPdfFallbackFont>> FFallbackFonts;
    TPdfOutlineRoot* FOutlineRoot = nullptr;
    std::unique_ptr<TPdfArray> FXObjectList;
    // The XObjects of FXObjectList by their names: a document with thousands of pictures must
    // not walk all of them for every new one. A written XObject keeps its number here.
    struct TXObjectEntry {
        TPdfXObject* Object = nullptr;
        int Number = 0;
    };
    std::unordered_map<std::string, TXObjectEntry, TNameHash, std::equal_to<>> FXObjectNames;
    // A streamed document: the stream that gathers bytes for the sink, the page tree's kids, and
    // the failure of the sink once there was one.
    std::unique_ptr<TPdfMemoryStream> FOut;
    TPdfOutputSink* FSink = nullptr;
    TPdfReferenceList* FKids = nullptr;
    std::size_t FLastContentSize = 0;
    std::string FOutputFailure;
    std::uint16_t FDefaultPageWidth = 596;
    std::uint16_t FDefaultPageHeight = 842;
    TPdfCompressionMethod FCompressionMethod = cmNone;
    bool FUseOutlines = false;
};
