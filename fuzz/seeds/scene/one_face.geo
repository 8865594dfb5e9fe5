a 1 b 1 c 1
g i 0 n 1 d 0.0 t 0 textures/x.bmp b 0 m 0 k 0 c 0 s 0 n 0
f i 0 g 0 -1e3 0 -1e3 0 0 1e3 0 -1e3 1 0 0 0 1e3 0.5 1
