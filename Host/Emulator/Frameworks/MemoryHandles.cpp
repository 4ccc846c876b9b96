// Host memory handles: a pointer to the pointer of a block, with a count of the live ones.
#include "Frameworks/MemoryHandles.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<Int32> liveHandles{0};

// The block is preceded by its size, so that BMGetHandleSize needs no table.
struct Block {
    Int32 size;
    alignas(std::max_align_t) char data[1];
};

constexpr std::size_t DataOffset = offsetof(Block, data);

Block* BlockOf(GSHandle handle)
{
    return reinterpret_cast<Block*>(*handle - DataOffset);
}

}  // namespace

GSHandle BMAllocateHandle(Int32 size, Int32 flags, Int32 /*reserved*/)
{
    if (size < 0)
        return nullptr;
    auto* raw = static_cast<char*>(std::malloc(DataOffset + std::size_t(size) + 1));
    if (raw == nullptr)
        return nullptr;
    auto* block = reinterpret_cast<Block*>(raw);
    block->size = size;
    if (flags & ALLOCATE_CLEAR)
        std::memset(raw + DataOffset, 0, std::size_t(size));
    auto* handle = new (std::nothrow) GSPtr(raw + DataOffset);
    if (handle == nullptr) {
        std::free(raw);
        return nullptr;
    }
    liveHandles.fetch_add(1, std::memory_order_relaxed);
    return handle;
}

GSErrCode BMKillHandle(GSHandle* handle)
{
    if (handle == nullptr || *handle == nullptr)
        return NoError;
    std::free(reinterpret_cast<char*>(BlockOf(*handle)));
    delete *handle;
    *handle = nullptr;
    liveHandles.fetch_sub(1, std::memory_order_relaxed);
    return NoError;
}

Int32 BMGetHandleSize(GSHandle handle)
{
    if (handle == nullptr || *handle == nullptr)
        return 0;
    return BlockOf(handle)->size;
}

namespace Emulator {

Int32 LiveHandleCount()
{
    return liveHandles.load(std::memory_order_relaxed);
}

}  // namespace Emulator
