#pragma once

// The last results of a pure function, remembered per thread (the design view and each
// print worker paint on their own), so that painting an unchanged element again does
// not work its layout or symbol out again. Inputs compare with ==; the least recently
// used entry makes room.

#include <cstdint>
#include <utility>
#include <vector>

template <typename Input, typename Result, std::size_t Capacity = 64>
class ResultMemo
{
public:
    template <typename Compute>
    const Result &get(const Input &input, Compute &&compute)
    {
        ++m_clock;
        for (Entry &entry : m_entries) {
            if (entry.input == input) {
                entry.used = m_clock;
                return entry.result;
            }
        }
        Entry fresh{input, compute(input), m_clock};
        if (m_entries.size() < Capacity) {
            m_entries.push_back(std::move(fresh));
            return m_entries.back().result;
        }
        Entry *oldest = &m_entries.front();
        for (Entry &entry : m_entries)
            if (entry.used < oldest->used)
                oldest = &entry;
        *oldest = std::move(fresh);
        return oldest->result;
    }

private:
    struct Entry {
        Input input;
        Result result;
        std::uint64_t used = 0;
    };
    std::vector<Entry> m_entries;
    std::uint64_t m_clock = 0;
};
