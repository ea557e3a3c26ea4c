// The work no client can skip for a crowd of animated bodies: each one's clip sampled at its time into
// its skeleton's bone palette, in a bare loop over the model package's own model data (read here from
// the same files) and the clips the animation manager holds. The crowd benchmarks time it beside the
// client's frame.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Model.h"
#include "Packages/Graphics3D/ModelData.h"
#include "Platform/Files.h"

namespace bench {

class BarePoses {
public:
    // One body's pose: its skeleton's model file, the motion range it plays and the time.
    struct Body {
        std::string file;
        AnimRecord record;
        DWORD time;
    };

    // False when a file is no model or a clip is unknown to the manager.
    bool Set(const std::vector<Body>& bodies, AnimationMgr* clips) {
        m_poses.clear();
        for (const Body& body : bodies) {
            std::unique_ptr<graphics3d::ModelData>& data = m_models[body.file];
            if (!data) {
                std::string bytes, reason;
                data = std::make_unique<graphics3d::ModelData>();
                if (!Platform::ReadWholeFile(body.file, &bytes) || !data->Parse(bytes, &reason)) {
                    std::fprintf(stderr, "bare poses: %s is no model: %s\n", body.file.c_str(), reason.c_str());
                    return false;
                }
            }
            // No handle: the bind pose, as the model draws it.
            const AnimationData* clip = body.record.dwHandle ? clips->GetAnimation(body.record.dwHandle) : nullptr;
            if (body.record.dwHandle && !clip) {
                std::fprintf(stderr, "bare poses: no clip of handle %u\n", body.record.dwHandle);
                return false;
            }
            m_poses.push_back({data.get(), clip, body.record, body.time});
        }
        size_t matrices = 0;
        for (const Pose& pose : m_poses) matrices += pose.data->PosedNodes(pose.data->nSkeleton);
        m_palettes.resize(matrices);
        return true;
    }

    size_t Count() const { return m_poses.size(); }

    // Every body's palette, in turn.
    void Run() {
        Matrix4* palette = m_palettes.data();
        for (const Pose& pose : m_poses) {
            graphics3d::PoseRequest request;
            request.pClip = pose.clip;
            request.fFrame = LoopedFrame(pose.record, pose.time);
            pose.data->Pose(request, &m_globals, pose.data->nSkeleton);
            pose.data->Palette(m_globals, palette);
            palette += m_globals.size();
        }
    }

    // The range's frame at the time, looping over the range.
    static float LoopedFrame(const AnimRecord& record, DWORD time) {
        const DWORD frames = record.dwFrameCount ? record.dwFrameCount : record.dwEndFrame - record.dwStartFrame + 1;
        const double length = frames * 1000.0 / MODEL_FRAMES_PER_SECOND;
        const double at = record.dwStartFrame + std::fmod(static_cast<double>(time), length) * MODEL_FRAMES_PER_SECOND / 1000.0;
        return static_cast<float>(std::min(at, static_cast<double>(std::max(record.dwEndFrame, record.dwStartFrame))));
    }

private:
    struct Pose {
        const graphics3d::ModelData* data;
        const AnimationData* clip;
        AnimRecord record;
        DWORD time;
    };
    std::map<std::string, std::unique_ptr<graphics3d::ModelData>> m_models;
    std::vector<Pose> m_poses;
    std::vector<Matrix4> m_globals, m_palettes;
};

}  // namespace bench
