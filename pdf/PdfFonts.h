// The twelve standard Type 1 fonts that every PDF viewer supplies, under the names by which the
// report components and the page canvas ask for them ("Arial", "FixedWidth-Bold", ...).
#pragma once

#include "PdfFont.h"

// Each class differs only in the metrics it builds its dictionary from.
class TPdfFixedWidth : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfFixedWidthBold : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfFixedWidthItalic : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfFixedWidthBoldItalic : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfArial : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfArialBold : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfArialItalic : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfArialBoldItalic : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfTimesRoman : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfTimesBold : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfTimesItalic : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

class TPdfTimesBoldItalic : public TPdfType1Font {
public:
    void Create(TPdfObjectMgr* xref, const std::string& name) override;
};

// Registers the twelve classes with the class registry under their aliases, in the order
// FixedWidth, FixedWidth-Bold, FixedWidth-BoldItalic, FixedWidth-Italic, Arial, Arial-Bold,
// Arial-BoldItalic, Arial-Italic, Times-Roman, Times-Bold, Times-Italic, Times-BoldItalic.
// Start-up calls it before any document is made (a static library's static initialisers would
// be dropped by the linker). A font whose alias already leads to its class is not registered
// again, so calling it twice adds nothing.
void PdfRegisterStandardFonts();
