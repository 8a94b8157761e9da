// Delivering a live-video frame: the plug-in's conversion into the program's
// pixel buffer (libswscale straight into it under the buffer's lock, with no
// buffer of the converter's own and no copy) and the socket message that
// carries it to the program's thread, beside a bare sws_scale of the same
// frame into a buffer of the same layout, in the same iteration. Frames are a
// camera's usual YUYV at 640x480 and 1920x1080. Counters: microseconds per
// frame of each and the ratio delivery / bare sws_scale.
#include "BenchQtMain.h"

#include "acquisition/IMA_ParametersImpl.h"
#include "acquisition/IMA_PixelData_QImage.h"
#include "acquisition/devices/IMA_DeviceManager.h"
#include "acquisition/devices/IMA_DeviceManagerSocket.h"
#include "app/shell/BAPP_Application.h"

#include "IMAQT_ImageConverter.h"
#include "IMAQT_Input.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

IMAQT_FramePtr CameraFrame(int width, int height)
{
    IMAQT_Source source;
    source.id = "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ",format=yuyv422";
    std::unique_ptr<IMAQT_Input> input = IMAQT_Input::open(source, nullptr);
    IMAQT_FramePtr frame(av_frame_alloc());
    while (input && input->next(frame.get()) == IMAQT_Input::Read::Again) {
    }
    return frame;
}

void BM_DeliverFrame(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    BAPP_Application::setupMainThread();
    IMAQT_FramePtr frame = CameraFrame(width, height);
    if (!frame || frame->width != width) {
        state.SkipWithError("no test frame");
        return;
    }
    IMA_DeviceManager manager(true);
    IMA_DeviceSocket* socket = manager.socket();
    IMAQT_ImageConverter converter;
    IMA_PixelDataPtr buffer(new IMA_PixelData_QImage(IMA_PIXELFORMAT_BGRX32));

    SwsContext* bare = sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_BGRA,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr);
    const int stride = width * 4;
    std::vector<std::uint8_t> target(size_t(stride) * size_t(height));

    double deliverUs = 0;
    double bareUs = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        std::unique_ptr<IMA_Parameters> result(socket->createParameters());
        converter.process(frame.get(), buffer.p);
        result->setInteger(IMA_KEY_TYPE, IMA_CAPTURE_TYPE_CAPTURE, 0);
        socket->sessionCapture(nullptr, result.get(), buffer.p, true);
        QCoreApplication::sendPostedEvents(manager.socket(), 0);
        const Clock::time_point t1 = Clock::now();
        std::uint8_t* planes[4] = {target.data(), nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        sws_scale(bare, frame->data, frame->linesize, 0, height, planes, strides);
        benchmark::DoNotOptimize(target.data());
        const Clock::time_point t2 = Clock::now();
        deliverUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        bareUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    sws_freeContext(bare);
    const double n = double(state.iterations());
    state.counters["deliver_us"] = deliverUs / n;
    state.counters["sws_scale_us"] = bareUs / n;
    state.counters["x_sws_scale"] = deliverUs / bareUs;
}

} // namespace

BENCHMARK(BM_DeliverFrame)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
