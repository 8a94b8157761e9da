#include "swf/export/FL_SizeReporter.h"

#include <QCoreApplication>

#include <algorithm>

FL_SizeReporter::FL_SizeReporter(FL_FlashExport* driver) : m_driver(driver)
{
    m_items.emplace_back(UT_String(QCoreApplication::translate("FL_SizeReporter", "Other")), 0u);
}

void FL_SizeReporter::ReportBits(unsigned int costCode, unsigned int bitCount)
{
    m_totalSize += bitCount;
    // A code no item has (a damaged or foreign object) is charged to "Other".
    unsigned index = costCode < m_items.size() ? costCode : 0;
    if (index == 0) {
        m_items[0].m_bitCount += bitCount;
        return;
    }
    // The walk up stops at the root, and after as many steps as there are
    // items, so a parent loop cannot hold it.
    for (size_t steps = 0; index != 0 && steps < m_items.size(); ++steps) {
        m_items[index].m_bitCount += bitCount;
        index = m_items[index].m_parent < m_items.size() ? m_items[index].m_parent : 0;
    }
}

unsigned FL_SizeReporter::AddItem(const UT_String& name, unsigned parent)
{
    if (m_override != 0)
        return m_override;
    m_items.emplace_back(name, parent);
    return unsigned(m_items.size() - 1);
}

UT_String FL_SizeReporter::GetHeader() const
{
    if (m_header.empty())
        return UT_String(QCoreApplication::translate("FL_SizeReporter", "No Header"));
    UT_String text;
    for (const UT_String& line : m_header) {
        text += line;
        text += "\r\n";
    }
    return text;
}

int FL_SizeReporter::GetItemLevel(const_iterator item) const
{
    int level = 1;
    unsigned parent = item->m_parent;
    for (size_t steps = 0; parent != 0 && parent < m_items.size() && steps < m_items.size(); ++steps) {
        ++level;
        parent = m_items[parent].m_parent;
    }
    return level;
}

void FL_SizeReporter::SortItems()
{
    // Every item's ancestor sequence: itself, its parent, ..., ending with 0.
    using AncestorSeq = std::vector<unsigned>;
    std::vector<AncestorSeq> sequences(m_items.size());
    for (unsigned i = 0; i < m_items.size(); ++i) {
        AncestorSeq& seq = sequences[i];
        seq.push_back(i);
        unsigned index = i;
        while (index != 0 && seq.size() <= m_items.size()) {
            index = m_items[index].m_parent < m_items.size() ? m_items[index].m_parent : 0;
            seq.push_back(index);
        }
    }
    // Item 0 first; otherwise the sequences read from the root down, so a
    // parent comes right before its descendants and siblings keep their
    // order of creation.
    std::sort(sequences.begin(), sequences.end(), [](const AncestorSeq& a, const AncestorSeq& b) {
        const bool aOther = a.size() == 1 && a[0] == 0;
        const bool bOther = b.size() == 1 && b[0] == 0;
        if (aOther || bOther)
            return aOther && !bOther;
        return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    });

    std::vector<unsigned> newIndex(m_items.size(), 0);
    for (unsigned i = 0; i < sequences.size(); ++i)
        newIndex[sequences[i][0]] = i;
    ItemList sorted;
    sorted.reserve(m_items.size());
    for (const AncestorSeq& seq : sequences) {
        Item item = m_items[seq[0]];
        item.m_parent = seq.size() > 1 ? newIndex[seq[1]] : 0;
        sorted.push_back(item);
    }
    m_items.swap(sorted);
    m_sorted = true;
}
