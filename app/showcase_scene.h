#pragma once
// A small lit room with a stand-in ninja, boxes, dust and a laser line: what the window
// shows while no level scene is in the build list, and the scene of the README picture.

namespace engine {
class Scene;
}

void BuildShowcaseScene(engine::Scene& scene);
