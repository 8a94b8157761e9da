#pragma once
// Where the bytes of an exported movie went. The writer reports every run of
// bits with the cost code of the object it writes; a cost code is the index
// of an item in a tree of named items (scenes, "Frame # n", levels,
// drawings, texts, bitmaps, sounds, sprites). Item 0 is "Other", for what
// carries no code. Bits count for the item and each of its ancestors, but
// for "Other" only when it is the item itself.
//
// Sorting reorders the items into tree order and renumbers their parents, so
// the cost codes held by movie objects no longer match: sort a copy made
// after the movie was written.

#include "core/strings/UT_String.h"
#include "swf/flaDump.h"

#include <vector>

class FL_FlashExport;

class FL_SizeReporter : public flaDump::SizeCallback {
public:
    class Item {
    public:
        Item(const UT_String& name, unsigned parent) : m_name(name), m_parent(parent) {}
        const UT_String& GetName() const { return m_name; }
        unsigned GetParent() const { return m_parent; }
        unsigned GetBitCount() const { return m_bitCount; }

    private:
        friend class FL_SizeReporter;
        UT_String m_name;
        unsigned m_parent = 0; // 0 for a top-level item
        unsigned m_bitCount = 0;
    };
    using ItemList = std::vector<Item>;
    using const_iterator = ItemList::const_iterator;

    // The driver is kept for its owner; reporting never uses it (null allowed).
    explicit FL_SizeReporter(FL_FlashExport* driver);
    ~FL_SizeReporter() override = default;
    FL_SizeReporter(const FL_SizeReporter&) = default;
    FL_SizeReporter& operator=(const FL_SizeReporter&) = default;

    void ReportBits(unsigned int costCode, unsigned int bitCount) override;

    // A new item under parent (0: top level) and its cost code; while an
    // override is set, the override and no new item.
    unsigned AddItem(const UT_String& name, unsigned parent);
    void SetCostCodeOverride(unsigned code) { m_override = code; }
    void ClearCostCodeOverride() { m_override = 0; }

    void AddHeader(const UT_String& line) { m_header.push_back(line); }
    // Every header line followed by CR LF, or "No Header" without any.
    UT_String GetHeader() const;

    unsigned GetTotalSize() const { return m_totalSize; }
    const_iterator BeginItems() const { return m_items.begin(); }
    const_iterator EndItems() const { return m_items.end(); }
    size_t GetItemCount() const { return m_items.size(); }
    // 1 for a top-level item, 2 for its children, and so on.
    int GetItemLevel(const_iterator item) const;

    void SortItems();
    bool IsSorted() const { return m_sorted; }
    FL_FlashExport* GetDriver() const { return m_driver; }

private:
    FL_FlashExport* m_driver;
    std::vector<UT_String> m_header;
    ItemList m_items;
    unsigned m_override = 0;
    bool m_sorted = false;
    unsigned m_totalSize = 0;
};
