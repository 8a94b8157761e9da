// Pixel buffers and parameter sets crossing threads as a plug-in's workers
// and the program's socket use them: eight threads take and drop references
// to one buffer, write and read its pixels under its lock, and copy one
// parameter set with byte blocks; the last references to the buffer and to the
// blocks go on worker threads. Built also on its own under ThreadSanitizer
// (the VZ_TSAN build), where any race fails the run.
#include "acquisition/IMA_ParametersImpl.h"
#include "acquisition/IMA_PixelData_QImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 400;
constexpr unsigned kBlockSize = 4096;

class WatchedBuffer : public IMA_PixelData_QImage {
public:
    WatchedBuffer(unsigned long long format, std::thread::id* goneOn) : IMA_PixelData_QImage(format), m_goneOn(goneOn) {}
    ~WatchedBuffer() override { *m_goneOn = std::this_thread::get_id(); }

private:
    std::thread::id* m_goneOn;
};

bool BlockIntact(const IMA_Parameters& p, int block)
{
    unsigned long long size = 0;
    const auto* bytes = static_cast<const unsigned char*>(p.getBinaryData("block", &size, unsigned(block)));
    if (!bytes || size != kBlockSize)
        return false;
    for (unsigned i = 0; i < kBlockSize; ++i)
        if (bytes[i] != static_cast<unsigned char>(i * 7 + unsigned(block)))
            return false;
    return true;
}

TEST(AcquisitionThreads, ReferencesAndSharedBlocksCrossThreads)
{
    std::thread::id bufferGoneOn;
    auto* buffer = new WatchedBuffer(IMA_PIXELFORMAT_BGRX32, &bufferGoneOn);
    IMA_PixelDataPtr mine(buffer);
    buffer->setSize(kThreads, kThreads);

    auto shared = std::make_unique<IMA_ParametersImpl>();
    shared->setString("deviceID", "test:1", 0);
    for (int b = 0; b < 3; ++b) {
        auto* bytes = static_cast<unsigned char*>(shared->createBinaryData("block", kBlockSize, unsigned(b)));
        ASSERT_NE(bytes, nullptr);
        for (unsigned i = 0; i < kBlockSize; ++i)
            bytes[i] = static_cast<unsigned char>(i * 7 + unsigned(b));
    }
    // As the socket hands them over: one copy per thread, sharing the blocks.
    std::vector<std::unique_ptr<IMA_Parameters>> handed;
    for (int t = 0; t < kThreads; ++t)
        handed.emplace_back(shared->clone(false));

    std::barrier started(kThreads + 1), worked(kThreads + 1), released(kThreads + 1);
    std::atomic<int> failures{0};
    std::vector<std::thread::id> workerIds(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            workerIds[size_t(t)] = std::this_thread::get_id();
            IMA_PixelDataPtr ref(buffer);
            std::unique_ptr<IMA_Parameters> own(std::move(handed[size_t(t)]));
            started.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                {
                    IMA_PixelDataPtr extra(buffer);
                    extra->lock();
                    static_cast<uint32_t*>(extra->pixels(unsigned(t)))[t] = 0xff000000u | unsigned(round);
                    const uint32_t other = static_cast<uint32_t*>(extra->pixels(unsigned((t + 1) % kThreads)))[0];
                    (void)other;
                    extra->unlock();
                }
                if (round % 16 == 0) {
                    const QImage seen = buffer->image();
                    if (seen.width() != kThreads)
                        ++failures;
                }
                std::unique_ptr<IMA_Parameters> copy(own->clone(false));
                std::unique_ptr<IMA_Parameters> bare(own->clone(true));
                std::unique_ptr<IMA_Parameters> fromShared(shared->clone(round % 2 == 0));
                copy->setInteger("thread", t, 0);
                if (!BlockIntact(*copy, round % 2) || bare->getBinaryData("block", nullptr, 0))
                    ++failures;
                if (round == kRounds / 2) {
                    // Replacing a block in one copy leaves every other copy's.
                    own->setBinaryData("block", "x", 1, 2);
                }
            }
            worked.arrive_and_wait();
            released.arrive_and_wait();
            // The program let go meanwhile: these are the last holders.
            own.reset();
            ref = nullptr;
        });
    }
    started.arrive_and_wait();
    worked.arrive_and_wait();
    EXPECT_TRUE(BlockIntact(*shared, 2));
    shared.reset();
    mine = nullptr;
    released.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_NE(bufferGoneOn, std::thread::id());
    EXPECT_NE(bufferGoneOn, std::this_thread::get_id());
    EXPECT_NE(std::find(workerIds.begin(), workerIds.end(), bufferGoneOn), workerIds.end());
}

} // namespace
