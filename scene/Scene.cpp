/*
 * Defines the global scene and Scene's special members where OctreeNode and CollisionIndex are
 * complete, as unique_ptr needs.
 */
#include "scene/Scene.h"

#include "scene/CollisionIndex.h"
#include "scene/Octree.h"

namespace scene {

Scene g_scene;

Scene::Scene() = default;
Scene::~Scene() = default;
Scene::Scene(Scene&&) noexcept = default;
Scene& Scene::operator=(Scene&&) noexcept = default;

}  // namespace scene
