MinPolygonsInNode 2
NumGroups 3
NumFaces 6
Group
 Index 2
 TextureCount 2
 FrameDuration 0.0
 Texture 0 textures/floor.jpg
 Texture 1 textures/detail.jpg
 BlendMode 0
 TextureMode 2
 MaterialKind 0
 NoCollision 0
 Specular 0
 SmoothNormals 0
Group
 Index 0
 TextureCount 1
 FrameDuration 0.0
 Texture 0 textures/wall.jpg
 BlendMode 1
 TextureMode 0
 MaterialKind 1
 NoCollision 0
 Specular 1
 SmoothNormals 1
Group
 Index 1
 TextureCount 3
 FrameDuration 110.0
 Texture 0 textures/ember1.jpg
 Texture 1 textures/ember2.jpg
 Texture 2 textures/ember3.jpg
 BlendMode 2
 TextureMode 1
 MaterialKind 0
 NoCollision 1
 Specular 0
 SmoothNormals 0
Face
 Index 3
 Group 2
 0 0 0 0 0  10 0 0 1 0  10 0 10 1 1
Face
 Index 0
 Group 2
 0 0 0 0 0  10 0 10 1 1  0 0 10 0 1
Face
 Index 1
 Group 0
 0 0 0 0 0  0 10 0 0 1  10 10 0 1 1
Face
 Index 5
 Group 0
 0 0 0 0 0  10 10 0 1 1  10 0 0 1 0
Face
 Index 2
 Group 0
 0 10 0 0 0  0 10 10 1 0  10 10 0 0 1
Face
 Index 4
 Group 1
 5 1 5 0 0  6 3 5 1 0  5 1 6 0 1
