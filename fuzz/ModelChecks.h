#pragma once
// What a model must hold after any load, good or refused.
#include "fuzz/FuzzSupport.h"
#include "model/Model.h"

namespace fuzz {

// Every keyframe and `current` have faceCount slots, none filled beyond them;
// a model left empty, or a keyframe left short, was reported in the log.
inline void RequireConsistentModel(const Model& model)
{
    Require(model.frames.size() == size_t(model.frameCount), "frames and frameCount disagree");
    Require(model.current.faces.size() == size_t(model.faceCount), "current frame has the wrong size");
    bool complete = model.frameCount > 0 && model.faceCount > 0;
    for (const ModelFrame& frame : model.frames) {
        Require(frame.faces.size() == size_t(model.faceCount) && frame.capacity == model.faceCount,
                "a keyframe has the wrong size");
        Require(frame.count >= 0 && frame.count <= frame.capacity, "a keyframe is filled beyond its slots");
        complete = complete && frame.count == frame.capacity;
    }
    if (!complete) Require(LogReportsFailure(), "an incomplete model without a chyba line in the log");
}

// Draws the model at the start of each keyframe and halfway to the next.
inline void DrawEveryKeyframe(Model& model)
{
    model.cull = false;
    for (int k = 0; k < model.frameCount; ++k)
        for (const float blend : {0.0f, 0.5f}) {
            model.frameTime = static_cast<float>(k) + blend;
            model.Draw();
        }
}

}  // namespace fuzz
