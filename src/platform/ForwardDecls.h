#pragma once
// Forward declarations of engine service types, for game headers that only hold references.
namespace ns {
class GameObject;
class Component;
class Transform;
class World;
class AudioSource;
class AudioClip;
class UIImage;
class UIText;
class UIButton;
class RectTransform;
class CanvasGroup;
class Sprite;
class Animator;
class ClipPlayer;
class NavMeshAgent;
class Camera;
class MeshRenderer;
class SkinnedMeshRenderer;
class Rigidbody;
class CharacterMover;
class KeyValueStore;
}  // namespace ns
