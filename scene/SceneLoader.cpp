#include "math/Geometry.h"
#include "math/MathUtil.h"
#include "scene/CollisionIndex.h"
#include "scene/NormalSmoothing.h"
#include "scene/Octree.h"
#include "scene/Scene.h"
#include "scene/SceneFile.h"
#include "shell/FileReader.h"
#include "shell/Graphics.h"
#include "shell/Log.h"
#include "shell/platform/d3dx9.h"
#include "shell/platform/job_pool.h"

#include <memory>
#include <mutex>
#include <optional>

using namespace math;

namespace scene {

namespace {

// Opaque magenta texels of scene textures become transparent black.
constexpr Color kSceneColorKey{1.0f, 0.0f, 1.0f, 1.0f};  // opaque magenta, 0xFFFF00FF
// The second texture layer repeats every 64 units over the ground plane.
constexpr float kSecondLayerTile = 64.0f;

// The file read and checked: what LoadScene builds from, or the reason it refuses.
struct SceneFileRead {
    bool opened = false;
    std::string refusal;  // the reader's log line for a file it refused, if any
    std::string fault;    // the log line of a refusal; empty when the file can be built
    SceneFile file;
};

SceneFileRead ReadSceneFileAt(const std::string& path)
{
    SceneFileRead read;
    const std::optional<std::string> text = platform::ReadDataFileQuietly(path.c_str(), platform::kDataFileLimit, read.refusal);
    read.opened = text.has_value();
    if (!read.opened) return read;
    read.fault = ReadSceneFile(*text, read.file);
    if (read.fault.empty()) read.fault = CheckSceneFile(read.file);
    return read;
}

// A read started ahead by PrefetchSceneFile on the job pool, taken by the
// next LoadScene. The job owns its result, so that a read that never ends
// holds up neither the loader (past the start-up bound) nor the program's exit.
class SceneFilePrefetch {
public:
    void Start(const char* path)
    {
        const std::lock_guard lock(m_mutex);
        m_path = path;
        m_read = std::make_shared<SceneFileRead>();
        m_job = platform::g_jobPool.Submit([path = m_path, read = m_read] { *read = ReadSceneFileAt(path); }, 1);
    }

    SceneFileRead Take(const char* path)
    {
        std::unique_lock lock(m_mutex);
        if (!m_read) return ReadSceneFileAt(path);
        const std::shared_ptr<SceneFileRead> pending = std::move(m_read);
        const std::string pendingPath = m_path;
        const platform::JobPool::JobId job = m_job;
        lock.unlock();
        if (pendingPath != path) {  // the read ahead of another path is dropped
            platform::g_jobPool.Cancel(job);
            return ReadSceneFileAt(path);
        }
        if (!platform::g_jobPool.Wait(job, platform::kStartUpWaitLimit)) {
            SceneFileRead stuck;
            stuck.refusal = " chyba: citanie suboru " + pendingPath + " neskoncilo";
            return stuck;
        }
        return std::move(*pending);
    }

private:
    std::mutex m_mutex;
    std::string m_path;
    std::shared_ptr<SceneFileRead> m_read;  // written by the job alone, read once it has ended
    platform::JobPool::JobId m_job = 0;
};

SceneFilePrefetch g_sceneFilePrefetch;

shell::TextureHandle LoadSceneTexture(const std::string& path)
{
    shell::LogFormat("  Textura %s", path.c_str());
    shell::TextureHandle texture = shell::LoadTextureFile(path.c_str(), static_cast<UINT>(shell::g_graphicsSettings.textureMipLevels),
                                            kSceneColorKey);
    if (!texture) shell::LogFormat("  chyba pri vytvarani textury: %s", path.c_str());
    return texture;
}

void BuildGroup(const SceneFileGroup& block, SceneGroup& group)
{
    group.textureCount = block.textureCount;
    group.frameDuration = block.frameDuration;
    shell::LogFormat(" Material %d", block.index);
    group.frameTimer = 0.0f;
    group.currentFrame = 0;
    for (const std::string& path : block.texturePaths) group.textures.push_back(LoadSceneTexture(path));
    group.blendMode = block.blendMode;
    group.textureMode = block.textureMode;
    group.materialKind = block.materialKind;
    group.noCollision = block.noCollision;
    group.specular = block.specular;
    group.smoothNormals = block.smoothNormals;
}

void BuildFace(const SceneFileFace& block, SceneFace& face)
{
    for (int k = 0; k < 3; ++k) {
        const SceneFileCorner& c = block.corners[k];
        face.position[k] = {c.x, c.y, c.z};
        face.uv[k] = {c.u, c.v};
    }
    face.plane = PlaneFromPoints(face.position[0], face.position[1], face.position[2]);
    // A face of zero area has no direction: a zero normal, which adds nothing
    // when corners are smoothed, rather than the plane's 0 / 0.
    const Vector3 across = Vec3Cross(Vec3Subtract(face.position[2], face.position[1]),
                                     Vec3Subtract(face.position[0], face.position[1]));
    const Vector3 normal = Vec3Length(across) == 0.0f ? Vector3{0.0f, 0.0f, 0.0f}
                                                      : Vector3{face.plane.a, face.plane.b, face.plane.c};
    for (int k = 0; k < 3; ++k) {
        face.normal[k] = normal;
        // Taken from the position, not the file, so the layer runs on across neighbouring faces: x
        // = 10 gives 10 / 64 = 0.15625. Height plays no part.
        face.uv2[k] = {face.position[k].x / kSecondLayerTile, face.position[k].z / kSecondLayerTile};
    }
    face.index = block.index;
    face.group = block.group;
}

// Room for every face as three vertices.
shell::VertexBufferHandle CreateVertexBufferHandle(int32_t faceCount)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT length = static_cast<UINT>(faceCount) * 3u * sizeof(SceneVertex);
    const bool created = g_pD3DDevice && g_pD3DDevice->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY,
                                                                          kSceneVertexFormat, D3DPOOL_DEFAULT,
                                                                          &buffer, nullptr) >= 0;
    shell::LogWrite(created ? " Vertex Buffer vytvoreny" : " Chyba pri vytvarani VB");
    return shell::VertexBufferHandle(created ? buffer : nullptr);
}

}  // namespace

bool Scene::LoadScene(const char* path)
{
    *this = Scene{};
    shell::LogWrite("Vytvaram OCTree");
    shell::LogFormat(" Subor: %s", path);
    const SceneFileRead read = g_sceneFilePrefetch.Take(path);
    if (!read.opened) {
        if (!read.refusal.empty()) shell::LogWrite(read.refusal);
        shell::LogWrite(" Subor sa nepodarilo otvrit");
        return false;
    }
    if (!read.fault.empty()) {
        shell::LogWrite(read.fault);
        return false;
    }
    const SceneFile& file = read.file;

    MinPolygonsInNode = file.minPolygonsInNode;
    NumGroups = file.numGroups;
    NumFaces = file.numFaces;
    shell::LogFormat(" MinPolygonsInNode: %d", MinPolygonsInNode);
    shell::LogFormat(" NumGroups: %d", NumGroups);
    shell::LogFormat(" NumFaces: %d", NumFaces);

    groups.resize(static_cast<size_t>(NumGroups));
    for (const SceneFileGroup& block : file.groups) BuildGroup(block, groups[block.index]);
    faces.resize(static_cast<size_t>(NumFaces));
    for (const SceneFileFace& block : file.faces) BuildFace(block, faces[block.index]);
    for (const SceneFace& face : faces) groups[face.group].faceIndices.push_back(face.index);

    vertexBuffer = CreateVertexBufferHandle(NumFaces);
    vertexBufferCurrent = false;
    for (SceneGroup& group : groups)
        if (group.smoothNormals == 1) SmoothGroupNormals(faces, group.faceIndices);

    shell::LogWrite(" Vytvaram strom");
    root = BuildOctree(faces, MinPolygonsInNode);
    if (!root) {
        shell::LogWrite(" chyba: OCTree je prilis velky");
        *this = Scene{};
        return false;
    }
    collision = BuildCollisionIndex(*root, faces, groups);
    return true;
}

// Paths are compared as text, so LoadScene must be given the same spelling to profit from this
// read.
void PrefetchSceneFile(const char* path) { g_sceneFilePrefetch.Start(path); }

}  // namespace scene
