// Menu images drawn as locked.
shared %{
uniform sampler2D texL0;
%}
vertex MenuVS %{
out vec2 vTex;
void main() {
    gl_Position = vec4(aPosition, 1.0) * gfxWorld * gfxView * gfxProj;
    vTex = gfxTexTransform > 0.5 ? (vec4(aTex0, 1.0, 0.0) * gfxTexMat).xy : aTex0;
}
%}
fragment MenuPS %{
in vec2 vTex;
void main() {
    vec4 c = gfxTexture0(texL0, vTex);
    float grey = dot(c.rgb, vec3(0.3, 0.59, 0.11)) * 0.55;
    oColor = vec4(vec3(grey), c.a);
}
%}
technique Locked {
    pass P0 {
        VertexShader = MenuVS;
        PixelShader = MenuPS;
        ZEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}
