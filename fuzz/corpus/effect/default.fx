// Static arena meshes and particles.
shared %{
uniform mat4 World;
uniform mat4 WorldView;
uniform mat4 Projection;
uniform vec4 Cam;
uniform sampler2D texL0;
uniform sampler2D texL1;
uniform sampler2D texL2;
uniform samplerCube texL3;
%}
vertex StaticVS %{
out vec2 vTex0;
out vec2 vTex1;
out vec3 vNormal;
out vec3 vView;
out vec4 vColor;
void main() {
    vec4 world = vec4(aPosition, 1.0) * World;
    gl_Position = vec4(aPosition, 1.0) * WorldView * Projection;
    vTex0 = aTex0;
    vTex1 = aTex1;
    vNormal = (vec4(aNormal, 0.0) * World).xyz;
    vView = world.xyz - Cam.xyz;
    vColor = aColor;
}
%}
fragment StaticPS %{
in vec2 vTex0;
in vec2 vTex1;
in vec3 vNormal;
in vec3 vView;
in vec4 vColor;
void main() {
    vec4 base = gfxTexture0(texL0, vTex0);
    vec3 light = texture(texL1, vTex1).rgb;
    vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    vec3 r = reflect(normalize(vView + vec3(0.0, 0.0, 1e-5)), n);
    vec3 shine = texture(texL3, r).rgb * texture(texL2, vTex0).r * 0.35;
    // Particles fade through the texture factor: in with its brightness, out with its alpha
    // as it rises late in their life. Meshes draw with white and alpha 0.
    float fade = dot(gfxTextureFactor.rgb, vec3(1.0 / 3.0)) * (1.0 - gfxTextureFactor.a);
    oColor = vec4(base.rgb * light + shine, base.a * vColor.a * fade);
}
%}
technique Lightmapped {
    pass P0 {
        VertexShader = StaticVS;
        PixelShader = StaticPS;
        TextureFactor = 0x00FFFFFF;
        AlphaTestEnable = true;
        AlphaFunc = Greater;
        AlphaRef = 8;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}
