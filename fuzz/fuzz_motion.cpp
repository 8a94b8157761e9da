// Motion records: functions, 3D paths, pegs and cameras as tagged objects of
// one stream (at a current or an older file version), then used (values at
// frames, peg matrices, one key added) and stored again.
#include "FuzzSupport.h"

#include "core/geometry/VS_Matrix.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_CommonPegLevel.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DInterpolation.h"
#include "motion/CCatmullCurve.h"
#include "motion/CInterpolation.h"
#include "motion/CSpline.h"

#include <memory>

namespace {

// The first byte picks the file version the records are read at.
const int kVersions[] = {64, 56, 53, 52, 31};

// Covers a negative frame, fractions, and one far beyond the last key of the seeds, which lies at
// 20.
const double kFrames[] = {-3, 0, 0.5, 1, 7.25, 24, 1e4};

// Takes the first branch whose type fits; an object of another type is left alone. Values are read
// before anything is edited, so the record is first used just as it was loaded.
void use(CPersistentObjBase& object)
{
    if (auto* f = dynamic_cast<CFunctionBase*>(&object)) {
        for (double frame : kFrames)
            f->ValueAt(frame);
        // The new key at 5.5 is followed by a read at 5, which makes the curve evaluate next to a
        // key that did not come from the stream.
        f->AddPoint(false, false, 5.5, 2.0, false);
        f->ValueAt(5);
    } else if (auto* p = dynamic_cast<C3DFunction*>(&object)) {
        for (double frame : kFrames)
            p->ValueAt(frame);
        short number = 0;
        p->AddPoint(false, C3DPoint(1, 2, 3), 4.5, number, false, false, 0);
        p->ValueAt(4);
    } else if (auto* peg = dynamic_cast<AS_PegLevelObj*>(&object)) {
        VS_Matrix m;
        for (double frame : kFrames) {
            peg->GetMatrix(m, frame);
            peg->GetMatrix(m, frame, true);
            peg->GetInvTranslationRotationMatrix(m, frame);
            peg->GetPegMotionPathValueAt(frame);
            peg->GetPegPivotPointValueAt(frame, false);
        }
        // Both the common part and its rotation function may be null in a loaded peg, so each is
        // tested before the key is added.
        if (AS_CommonPegLevel* common = peg->GetPegCommon())
            if (CFunctionBase* rotation = common->GetPegRotationAngle())
                rotation->AddPoint(true, false, 3, 30, false);
    } else if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(&object)) {
        for (double frame : kFrames)
            camera->GetFOVValueAt(frame);
        camera->Range();
    }
}

// The leading zero picks the first version, 64. All objects go through one store, so a later
// record can refer to an object stored before it.
std::string tagged(std::initializer_list<const CPersistentObjBase*> objects)
{
    return std::string(1, '\0') + vzfuzz::Encode([&](CPersistentStore& s) {
               for (const CPersistentObjBase* o : objects)
                   s.StoreObject(o);
           });
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    CSpline spline;
    spline.AddPoint(false, false, 0, 1, false);
    spline.AddPoint(false, true, 10, 5, false);
    spline.AddPoint(false, false, 20, -2, true);
    CInterpolation linear;
    linear.AddPoint(true, false, 0, 0, false);
    linear.AddPoint(true, false, 12, 6, true);
    CVelocityBased velocity;
    velocity.AddPoint(true, false, 0, 0, false);
    velocity.AddPoint(true, false, 9, 1, true);
    // Declared before the curve that takes its address, so it is destroyed after it.
    CFunctionBox velocityBox;
    CCatmullCurve catmull(C3DPoint(1, 2, 3), 0, C3DPoint(0, 0, 0), 20, C3DPoint(10, 5, 2), &velocityBox, true);
    short n = 0;
    catmull.AddPoint(true, C3DPoint(4, 4, 4), 7.5, n, false, false, 0);
    C3DInterpolation straight(C3DPoint(0, 0, 1), 0, C3DPoint(1, 1, 1), 9, C3DPoint(2, 2, 2), false);
    std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("P"), 1, 12));
    peg->GetPegCommon()->GetPegRotationAngle()->AddPoint(true, false, 5, 45, false);
    peg->GetPegCommon()->SetPegStaticSkewing(5);
    std::unique_ptr<AS_PegLevelObj> clone(static_cast<AS_PegLevelObj*>(peg->Clone(2, false)));
    std::unique_ptr<AS_CameraLevelObj> camera(AS_CameraLevelObj::BuildCamera(UT_String("Cam"), 3, 24, 720, 540));
    camera->SetConstantFOV(false);
    return {tagged({&spline, &linear, &velocity}), tagged({&catmull, &straight}), tagged({peg.get(), clone.get()}),
            tagged({camera.get()}), tagged({&spline, &catmull, peg.get(), camera.get()})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    DB_MemFile in;
    if (size > 1)
        in.Write(data + 1, size - 1);
    in.Reset();
    CPersistentStore store(&in, true);
    // The modulo keeps any byte within the table: 7 % 5 = 2 selects version 53.
    store.SetFileVersion(kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))]);
    std::vector<std::unique_ptr<CPersistentObjBase>> objects;
    // Stops at 16 objects to bound the work for one input. The vector lives outside the lambda, so
    // objects loaded before a failing record are still used below. A null result takes a slot too
    // and is skipped later.
    vzfuzz::Guard([&] {
        while (in.Remaining() > 0 && objects.size() < 16)
            objects.emplace_back(store.LoadDynamic());
    });
    // Each object gets its own Guard call, so one that fails does not keep the following ones from
    // being used.
    for (auto& o : objects)
        if (o)
            vzfuzz::Guard([&] { use(*o); });
    // Stores the objects as edited by use, not as read. Reading back only has to load: the values
    // are not compared.
    vzfuzz::Guard([&] {
        const std::string again = vzfuzz::Encode([&](CPersistentStore& s) {
            for (auto& o : objects)
                if (o)
                    s.StoreObject(o.get());
        });
        DB_MemFile back;
        if (!again.empty())
            back.Write(again.data(), again.size());
        back.Reset();
        CPersistentStore r(&back, true);
        // Kept until the store is done: later records may name earlier objects.
        std::vector<std::unique_ptr<CPersistentObjBase>> again2;
        // Needs no cap of its own, since the stream holds at most the 16 objects stored above.
        while (back.Remaining() > 0)
            again2.emplace_back(r.LoadDynamic());
    });
    return 0;
}
