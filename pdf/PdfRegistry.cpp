// The process-wide registry of classes that can be made from a name.
#include "PdfTypes.h"

#include <algorithm>
#include <deque>

namespace {

struct TAliasEntry {
    std::string Alias;
    const TPdfClass* Class;
};

struct TRegistry {
    std::deque<TPdfClass> Classes; // a deque keeps references stable as it grows
    std::vector<TAliasEntry> Aliases;
};

TRegistry& Registry()
{
    // Built on first use, so a class registered while other files' static objects are being
    // constructed finds it ready.
    static TRegistry registry;
    return registry;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Folds only A to Z, so the result does not depend on the locale and other bytes must match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

const TPdfClass* FindByClassName(std::string_view name)
{
    for (const TPdfClass& pdfClass : Registry().Classes)
        if (SameIgnoringAsciiCase(pdfClass.ClassName, name))
            return &pdfClass;
    return nullptr;
}

} // namespace

TPdfPersistent::~TPdfPersistent() = default;

// Copies the class in on its first registration; a later call with the same name keeps that copy
// and adds just the alias. Names are compared exactly here, although lookups ignore case.
void PdfVandrelRegisterClassAlias(const TPdfClass& pdfClass, const std::string& alias)
{
    TRegistry& registry = Registry();
    const TPdfClass* registered = nullptr;
    for (const TPdfClass& known : registry.Classes)
        if (known.ClassName == pdfClass.ClassName)
            registered = &known;
    if (registered == nullptr)
        registered = &registry.Classes.emplace_back(pdfClass);
    registry.Aliases.push_back(TAliasEntry{alias, registered});
}

// Class names are tried before aliases, so an alias equal to a class name is not reached. Among
// equal aliases the one registered first wins.
const TPdfClass& PdfVandrelFindClass(std::string_view name)
{
    if (const TPdfClass* byName = FindByClassName(name))
        return *byName;
    for (const TAliasEntry& entry : Registry().Aliases)
        if (SameIgnoringAsciiCase(entry.Alias, name))
            return *entry.Class;
    throw EClassNotFound("No class was found");
}

void PdfVandrelReleaseClasses()
{
    TRegistry& registry = Registry();
    // The aliases point into Classes, so they go first. References returned by PdfVandrelFindClass
    // end here too.
    registry.Aliases.clear();
    registry.Classes.clear();
}
